// The reader's bulk scan: whole lines of a buffer turned into bits and
// bytes, in a compact form of the Program state. A scan only ever stops at
// a line start or at the end of its range; the reader puts the state back
// into the Program between calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel::scan {

struct State {
  // The current byte: `k` bits collected (0 to 7), bit i of `acc` the i-th.
  std::uint64_t acc = 0;
  unsigned k = 0;
  bool any = false;        // a bit was accepted in the run (memorybit is not 0)
  bool completed = false;  // a byte was completed during this scan
  std::int32_t totalascii = 0;

  // The bytes made, into a stage of at least limit + 8 bytes: the scan stops
  // before the line that would make byte number limit + 1.
  std::uint8_t* out = nullptr;
  std::size_t n_out = 0;
  std::size_t limit = 0;
  bool stopped = false;

  // The last line taken whole: [last_start, last_end), last_end its end byte.
  bool have_last = false;
  std::size_t last_start = 0;
  std::size_t last_end = 0;

  // The line in progress from line_start: its '0's (counted up to 3) and
  // whether it holds any byte other than '0', CR or its end.
  std::size_t line_start = 0;
  std::uint32_t zeros = 0;
  bool other = false;
};

// One bit into the current byte; false, changing nothing, when it would
// complete a byte beyond the limit.
inline bool Accept(State& s, unsigned bit) {
  if (s.k == 7 && s.n_out == s.limit) return false;
  s.acc |= std::uint64_t{bit} << s.k;
  s.any = true;
  if (++s.k == 8) {
    s.out[s.n_out++] = static_cast<std::uint8_t>(s.acc);
    s.totalascii = static_cast<std::int32_t>(s.acc & 0xFF);
    s.acc = 0;
    s.k = 0;
    s.completed = true;
  }
  return true;
}

// The line in progress ends at `end`: its bit, if it is a bit line. False
// when the scan must stop before it (the line is then left untaken).
inline bool EndLine(State& s, std::size_t end) {
  if (!s.other && (s.zeros == 1 || s.zeros == 2) && !Accept(s, s.zeros == 2 ? 1 : 0)) {
    s.stopped = true;
    s.zeros = 0;
    return false;
  }
  s.have_last = true;
  s.last_start = s.line_start;
  s.last_end = end;
  s.line_start = end + 1;
  s.zeros = 0;
  s.other = false;
  return true;
}

// Scans d[pos, end), pos being s.line_start or inside that line with its
// counts in s. Gives end, or the start of the line it stopped before.
using ScanFn = std::size_t (*)(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s);
// The offset of the first LF or NUL in d[0, n), or n.
using FindFn = std::size_t (*)(const std::uint8_t* d, std::size_t n);

struct Ops {
  ScanFn scan;
  FindFn find_line_end;
};

// Plain C++, for every target.
std::size_t ScanPortable(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s);
std::size_t FindLineEndPortable(const std::uint8_t* d, std::size_t n);

#if defined(__GNUC__) && defined(__x86_64__)
#define VARNEL_X86_SCAN 1
// 64-byte chunks with AVX2 masks; the bits of a well-formed chunk taken in
// one instruction with BMI2 (`Pext`) or one line at a time (on processors
// whose pext is microcoded).
std::size_t ScanAvx2Pext(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s);
std::size_t ScanAvx2(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s);
// The same with AVX-512BW masks and pext.
std::size_t ScanAvx512(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s);
std::size_t FindLineEndAvx2(const std::uint8_t* d, std::size_t n);
bool CpuHasAvx2();  // with BMI1, BMI2 and POPCNT
bool CpuHasAvx512();
bool CpuHasFastPext();
#endif

}  // namespace varnel::scan
