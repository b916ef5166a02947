/*
 * Maps bit slot numbers to the Program's slot fields, and builds the encoded bit lines of every
 * byte value into a table on first use.
 */
#include "bitlines/bitlines.h"

namespace varnel::bitlines {

Text& Slot(Program& p, int k) {
  switch (k) {
    case 1: return p.memorybyte1;
    case 2: return p.memorybyte2;
    case 3: return p.memorybyte3;
    case 4: return p.memorybyte4;
    case 5: return p.memorybyte5;
    case 6: return p.memorybyte6;
    case 7: return p.memorybyte7;
    // Any k other than 1 to 7 lands on memorybyte8, not only 8.
    default: return p.memorybyte8;
  }
}

namespace {

std::array<EncodedByte, 256> BuildTable() {
  std::array<EncodedByte, 256> table{};
  for (int value = 0; value < 256; ++value) {
    EncodedByte& e = table[static_cast<std::size_t>(value)];
    e.size = 0;
    for (int bit = 0; bit < 8; ++bit) {
      e.bytes[e.size++] = '0';
      // A set bit adds a second '0'. Value 5 (bits 0 and 2 set) takes 8*3 + 2 = 26 bytes.
      if ((value >> bit) & 1) e.bytes[e.size++] = '0';
      e.bytes[e.size++] = '\r';
      e.bytes[e.size++] = '\n';
    }
  }
  return table;
}

}  // namespace

const std::array<EncodedByte, 256>& EncodingTable() {
  // A function-local static is initialized once, on the first call, even when threads race to it.
  static const std::array<EncodedByte, 256> table = BuildTable();
  return table;
}

}  // namespace varnel::bitlines
