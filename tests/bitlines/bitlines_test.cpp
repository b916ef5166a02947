/*
 * Checks the bit-line building blocks: slot k is memorybyte k with weight 1 << (k-1), and each of
 * the 256 encoding-table entries equals the reference encoder's text for that byte value.
 */
#include "bitlines/bitlines.h"

#include <bit>
#include <string>

#include <gtest/gtest.h>

#include "support/conversion.h"

namespace varnel::bitlines {
namespace {

TEST(Bitlines, SlotsAndWeightsRunFromBit0ToBit7) {
  Program p;
  Text* slots[] = {&p.memorybyte1, &p.memorybyte2, &p.memorybyte3, &p.memorybyte4,
                   &p.memorybyte5, &p.memorybyte6, &p.memorybyte7, &p.memorybyte8};
  for (int k = 1; k <= kSlots; ++k) {
    EXPECT_EQ(&Slot(p, k), slots[k - 1]) << k;
    EXPECT_EQ(Weight(k), 1 << (k - 1)) << k;
  }
}

TEST(Bitlines, LineTextsAndSlotValues) {
  EXPECT_EQ(Text(kLineOf0), u"0");
  EXPECT_EQ(Text(kLineOf1), u"00");
  EXPECT_EQ(Text(kSlot0), u"0");
  EXPECT_EQ(Text(kSlot1), u"1");
}

TEST(Bitlines, EncodingTableHoldsEachByteValuesEightLines) {
  const auto& table = EncodingTable();
  for (int v = 0; v < 256; ++v) {
    const std::string want = testkit::Encode(std::string(1, static_cast<char>(v)));
    const EncodedByte& e = table[static_cast<std::size_t>(v)];
    // Eight lines of at least "0" plus "\r\n" make 24 bytes, and each bit of value 1 adds a second
    // zero, so 0x41 gives 26.
    ASSERT_EQ(e.size, 24 + std::popcount(static_cast<unsigned>(v))) << v;
    EXPECT_EQ(std::string(e.bytes.begin(), e.bytes.begin() + e.size), want) << v;
  }
}

}  // namespace
}  // namespace varnel::bitlines
