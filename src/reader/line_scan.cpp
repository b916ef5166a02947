#include "reader/line_scan.h"

#include <bit>
#include <cstring>

namespace varnel::scan {

std::size_t FindLineEndPortable(const std::uint8_t* d, std::size_t n) {
  std::size_t i = 0;
  while (i < n && d[i] != '\n' && d[i] != 0) ++i;
  return i;
}

namespace {

// Four bytes, the first in the low bits.
std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::big) {
    w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
  }
  return w;
}

std::size_t Scan(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s) {
  for (;;) {
    // At a line start, whole "0" CR LF and "00" CR LF lines go without a
    // branch on their value.
    if (pos == s.line_start) {
      while (end - pos >= 4) {
        const std::uint32_t w = Load32(d + pos);
        // "00" CR LF is "0" CR LF after its first byte; one test for both
        // keeps the line's value off the branches.
        const unsigned one = (w & 0xFFFFu) == 0x3030u;
        if (((w >> (8 * one)) & 0xFFFFFFu) != 0x0A0D30u) break;
        if (!Accept(s, one)) {
          s.stopped = true;
          return pos;
        }
        s.have_last = true;
        s.last_start = pos;
        pos += 3 + one;
        s.last_end = pos - 1;
        s.line_start = pos;
      }
    }
    if (pos == end) return pos;
    const std::uint8_t b = d[pos++];
    if (b == '0') {
      if (++s.zeros < 3) continue;
    } else if (b == '\n' || b == 0) {
      if (!EndLine(s, pos - 1)) return s.line_start;
      continue;
    } else if (b == '\r') {
      continue;
    } else {
      s.other = true;
    }
    // Three characters or a stray one: the rest of the line cannot matter.
    s.zeros = 3;
    pos += FindLineEndPortable(d + pos, end - pos);
  }
}

}  // namespace

std::size_t ScanPortable(const std::uint8_t* d, std::size_t pos, std::size_t end, State& state) {
  // A local copy: the bytes stored through s.out could alias the caller's.
  State s = state;
  pos = Scan(d, pos, end, s);
  state = s;
  return pos;
}

}  // namespace varnel::scan
