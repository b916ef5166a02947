// What the writer and the reader share: the two bit lines, the bit slots
// with their weights, and the encoded lines of every byte value.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/program.h"

namespace varnel::bitlines {

// The line text of a bit of value 0 and of a bit of value 1.
inline constexpr char16_t kLineOf0[] = u"0";
inline constexpr char16_t kLineOf1[] = u"00";
// What a bit slot holds for each bit value.
inline constexpr char16_t kSlot0[] = u"0";
inline constexpr char16_t kSlot1[] = u"1";

inline constexpr int kSlots = 8;

// Bit slot k, 1 to 8: memorybyte1 (bit 0) to memorybyte8 (bit 7).
Text& Slot(Program& p, int k);

// The weight of slot k: 1 for memorybyte1 up to 128 for memorybyte8.
constexpr std::int32_t Weight(int k) { return std::int32_t{1} << (k - 1); }

// A byte's eight bit lines as they stand in a Varnel file, bit 0 first,
// each ended by CR LF: 24 to 32 bytes.
struct EncodedByte {
  std::uint8_t size;
  std::array<std::uint8_t, 32> bytes;
};

// The encodings of all 256 byte values, built once.
const std::array<EncodedByte, 256>& EncodingTable();

}  // namespace varnel::bitlines
