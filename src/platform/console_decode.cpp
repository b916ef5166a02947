#include "platform/console_decode.h"

#include <cstdint>

namespace platform {

namespace {

// One decoded character, or -1 when the source ran out inside it.
std::int64_t DecodeOne(ByteSource& src) {
  const int first = src.NextByte();
  if (first < 0) return -1;
  int follow = 0;
  std::uint32_t value = 0;
  if (first < 0x80) {
    return first;
  } else if (first <= 0xDF) {
    follow = 1;
    value = static_cast<std::uint32_t>(first) & 0x1F;
  } else if (first <= 0xEF) {
    follow = 2;
    value = static_cast<std::uint32_t>(first) & 0x0F;
  } else {
    follow = 3;
    value = static_cast<std::uint32_t>(first) & 0x07;
  }
  for (int i = 0; i < follow; ++i) {
    const int b = src.NextByte();
    if (b < 0) return -1;
    value = (value << 6) | (static_cast<std::uint32_t>(b) & 0x3F);
  }
  return value;
}

}  // namespace

bool DecodeLine(ByteSource& src, Text& line) {
  line.clear();
  for (;;) {
    const std::int64_t c = DecodeOne(src);
    if (c < 0) return false;
    if (c == 10 || c == 0) return true;
    if (c == 13) continue;
    if (c > 0xFFFF) {
      // Three following bytes reach 21 bits; beyond the Unicode range the
      // pair keeps the low 20 bits of the offset, still a valid pair shape.
      const auto v = static_cast<std::uint32_t>(c - 0x10000);
      line.push_back(static_cast<char16_t>(0xD800 + ((v >> 10) & 0x3FF)));
      line.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      line.push_back(static_cast<char16_t>(c));
    }
  }
}

}  // namespace platform
