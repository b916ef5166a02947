#include "reader/reader.h"

#include <algorithm>
#include <span>

#include "bitlines/bitlines.h"
#include "platform/runtime_error.h"
#include "reader/line_scan.h"

namespace varnel {

using namespace platform;
using bitlines::Slot;

namespace {

// Steps A to D: the bit `v` ("1" or "0") accepted into the current byte.
void AcceptBit(Program& p, const char16_t* v) {
  if (p.memorybit > 8) p.memorybit = 0;
  p.memorybit += 1;
  Slot(p, p.memorybit) = v;
  if (p.memorybit == 8) {
    p.totalascii = 0;
    for (int k = 1; k <= bitlines::kSlots; ++k) {
      if (Slot(p, k) == bitlines::kSlot1) p.totalascii += bitlines::Weight(k);
    }
    WriteByte(*p.in2, p.totalascii);
    p.memorybit = 9;
    for (int k = 1; k <= bitlines::kSlots; ++k) Slot(p, k) = bitlines::kSlot0;
  }
}

constexpr scan::Ops kPortableOps{&scan::ScanPortable, &scan::FindLineEndPortable};

scan::Ops BestOps() {
#if VARNEL_X86_SCAN
  if (scan::CpuHasFastPext()) {
    if (scan::CpuHasAvx512()) return {&scan::ScanAvx512, &scan::FindLineEndAvx2};
    return {&scan::ScanAvx2Pext, &scan::FindLineEndAvx2};
  }
  if (scan::CpuHasAvx2()) return {&scan::ScanAvx2, &scan::FindLineEndAvx2};
#endif
  return kPortableOps;
}

scan::Ops& CurrentOps() {
  static scan::Ops ops = BestOps();
  return ops;
}

// Bytes made by one scan before they go to the Output stream's buffer.
constexpr std::size_t kStage = 65536;

// The values of memorybit that a run leaves between steps; the bulk path
// knows no others.
bool BetweenSteps(std::int32_t memorybit) {
  return (memorybit >= 0 && memorybit <= 7) || memorybit == 9;
}

scan::State Load(Program& p) {
  scan::State s;
  s.k = p.memorybit <= 7 ? static_cast<unsigned>(p.memorybit) : 0;
  s.any = p.memorybit != 0;
  s.totalascii = p.totalascii;
  // Only a slot holding "1" adds its weight when the byte is assembled.
  for (unsigned k = 1; k <= s.k; ++k) {
    if (Slot(p, static_cast<int>(k)) == bitlines::kSlot1) s.acc |= std::uint64_t{1} << (k - 1);
  }
  return s;
}

// Sets exactly the variables that the steps would have set, given that the
// current byte held k0 bits before them.
void Store(const scan::State& s, unsigned k0, Program& p) {
  p.memorybit = s.k > 0 ? static_cast<std::int32_t>(s.k) : (s.any ? 9 : 0);
  unsigned first = k0 + 1;
  if (s.completed) {
    p.totalascii = s.totalascii;
    first = 1;
    for (unsigned k = s.k + 1; k <= bitlines::kSlots; ++k) Slot(p, static_cast<int>(k)) = bitlines::kSlot0;
  }
  for (unsigned k = first; k <= s.k; ++k) {
    Slot(p, static_cast<int>(k)) = ((s.acc >> (k - 1)) & 1) ? bitlines::kSlot1 : bitlines::kSlot0;
  }
}

// What ReadLine keeps of the line data[begin, end).
Text Kept(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end) {
  Text line;
  for (std::size_t i = begin; i < end && line.size() < kLineKept; ++i) {
    if (data[i] != '\r') line.push_back(static_cast<char16_t>(data[i]));
  }
  return line;
}

// A step as ReaderStep makes it, for a line that starts in the buffer: read
// on through the buffers, the end of a long line found by the scan's search.
void LineStep(Program& p, const scan::Ops& ops) {
  Stream& in = *p.in;
  Text line;
  for (bool ended = false; !ended;) {
    const std::span<const std::uint8_t> data = in.Buffered();
    if (data.empty()) break;
    std::size_t i = 0;
    while (i < data.size() && line.size() < kLineKept) {
      const std::uint8_t b = data[i++];
      if (b == '\n' || b == 0) {
        ended = true;
        break;
      }
      if (b != '\r') line.push_back(static_cast<char16_t>(b));
    }
    if (!ended && i < data.size()) {
      i += ops.find_line_end(data.data() + i, data.size() - i);
      if (i < data.size()) {
        ++i;
        ended = true;
      }
    }
    in.Consume(i);
  }
  p.inread = line;
  if (p.inread == bitlines::kLineOf1) AcceptBit(p, bitlines::kSlot1);
  if (p.inread == bitlines::kLineOf0) AcceptBit(p, bitlines::kSlot0);
}

}  // namespace

void ReaderStep(Program& p) {
  if (Eof(*p.in)) return;
  const std::uint64_t before = p.in->consumed();
  p.inread = ReadLine(*p.in, kLineKept);
  // Not at the end, yet no byte came: the file shrank or a read failed.
  // Reading on would consume nothing forever.
  if (p.in->consumed() == before) RuntimeError(kErrorReading);
  if (p.inread == bitlines::kLineOf1) AcceptBit(p, bitlines::kSlot1);
  if (p.inread == bitlines::kLineOf0) AcceptBit(p, bitlines::kSlot0);
}

void ReaderSteps(Program& p) {
  Stream& in = *p.in;
  Stream& out = *p.in2;
  if (Eof(in)) return;
  const std::span<const std::uint8_t> data = in.Buffered();
  if (data.empty() || !BetweenSteps(p.memorybit)) {
    ReaderStep(p);
    return;
  }
  // A line is a step only while the end test before it is false.
  std::size_t end = data.size();
  if (in.has_size()) {
    end = static_cast<std::size_t>(std::min<std::uint64_t>(end, in.size() - in.consumed()));
  }

  const scan::Ops& ops = CurrentOps();
  scan::State s = Load(p);
  const unsigned k0 = s.k;
  std::uint8_t stage[kStage + 8];
  s.out = stage;
  std::size_t pos = 0;
  for (;;) {
    // The bytes never overfill the Output stream's buffer: writing it out
    // is left to the step whose byte finds it full, so that a failure is
    // raised in that step, as the steps one by one would raise it.
    s.n_out = 0;
    s.limit = std::min(kStage, out.room());
    s.stopped = false;
    pos = ops.scan(data.data(), pos, end, s);
    if (s.n_out > 0) out.Write(stage, s.n_out);
    if (!s.stopped || s.n_out == 0) break;
  }
  if (s.have_last) p.inread = Kept(data, s.last_start, s.last_end);
  Store(s, k0, p);
  in.Consume(s.line_start);
  // The line that the scan stopped before (its byte finds the Output
  // stream's buffer full), or one that runs past the buffer (or past the
  // size taken at the open, when the file grew).
  if (s.line_start < end) LineStep(p, ops);
}

bool UseLineScan(LineScan which) {
  scan::Ops& ops = CurrentOps();
  switch (which) {
    case LineScan::kBest:
      ops = BestOps();
      return true;
    case LineScan::kPortable:
      ops = kPortableOps;
      return true;
#if VARNEL_X86_SCAN
    case LineScan::kAvx2:
    case LineScan::kAvx2Pext:
      if (!scan::CpuHasAvx2()) return false;
      ops = {which == LineScan::kAvx2 ? &scan::ScanAvx2 : &scan::ScanAvx2Pext,
             &scan::FindLineEndAvx2};
      return true;
    case LineScan::kAvx512:
      if (!scan::CpuHasAvx512()) return false;
      ops = {&scan::ScanAvx512, &scan::FindLineEndAvx2};
      return true;
#else
    default:
      return false;
#endif
  }
  return false;
}

void ForcePortableScan(bool on) { UseLineScan(on ? LineScan::kPortable : LineScan::kBest); }

}  // namespace varnel
