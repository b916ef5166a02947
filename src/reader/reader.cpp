#include "reader/reader.h"

#include "bitlines/bitlines.h"
#include "platform/runtime_error.h"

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

// The reader's part of the Program state in compact form, for the bulk
// path: it holds exactly what the texts of the slots can hold in a run.
struct Compact {
  std::int32_t memorybit;
  std::uint32_t bits;  // bit k-1 set when slot k holds "1"
  bool written;        // a byte has been written, so unset slots hold "0"
  std::int32_t totalascii;
};

Compact Load(Program& p) {
  Compact c{p.memorybit, 0, !p.memorybyte8.empty(), p.totalascii};
  for (int k = 1; k <= bitlines::kSlots; ++k) {
    if (Slot(p, k) == bitlines::kSlot1) c.bits |= 1u << (k - 1);
  }
  return c;
}

void Store(const Compact& c, Program& p) {
  p.memorybit = c.memorybit;
  p.totalascii = c.totalascii;
  const int set = c.memorybit <= 8 ? c.memorybit : 0;
  for (int k = 1; k <= bitlines::kSlots; ++k) {
    Text& slot = Slot(p, k);
    if (k <= set) {
      slot = ((c.bits >> (k - 1)) & 1u) ? bitlines::kSlot1 : bitlines::kSlot0;
    } else {
      slot = c.written || c.memorybit == 9 ? bitlines::kSlot0 : u"";
    }
  }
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
  if (Eof(in)) return;
  const std::span<const std::uint8_t> data = in.Buffered();
  const std::uint64_t start = in.consumed();
  // A line is a step only while the end test before it is false.
  const std::uint64_t limit =
      in.has_size() ? (in.size() > start ? in.size() - start : 0) : data.size();

  Compact c = Load(p);
  std::uint8_t bytes[4096];
  std::size_t nbytes = 0;
  std::size_t pos = 0;
  std::size_t line_start = 0;
  bool any = false;
  while (line_start < data.size() && line_start < limit) {
    // One line: its length without CRs, up to 3, and whether it is all '0'.
    std::size_t len = 0;
    bool zeros = true;
    std::size_t i = line_start;
    for (; i < data.size(); ++i) {
      const std::uint8_t b = data[i];
      if (b == '\n' || b == 0) break;
      if (b == '\r') continue;
      if (b != '0') zeros = false;
      if (len < kLineKept) ++len;
    }
    if (i == data.size()) break;  // the line goes on past the buffer
    if (zeros && (len == 1 || len == 2)) {
      if (c.memorybit > 8) c.memorybit = 0;
      c.memorybit += 1;
      if (len == 2) {
        c.bits |= 1u << (c.memorybit - 1);
      } else {
        c.bits &= ~(1u << (c.memorybit - 1));
      }
      if (c.memorybit == 8) {
        c.totalascii = static_cast<std::int32_t>(c.bits & 0xFF);
        bytes[nbytes++] = static_cast<std::uint8_t>(c.bits);
        if (nbytes == sizeof bytes) {
          p.in2->Write(bytes, nbytes);
          nbytes = 0;
        }
        c.memorybit = 9;
        c.bits = 0;
        c.written = true;
      }
    }
    pos = line_start;
    line_start = i + 1;
    any = true;
  }
  if (!any) {
    ReaderStep(p);  // a line that crosses the buffer's end
    return;
  }
  if (nbytes > 0) p.in2->Write(bytes, nbytes);
  // inread: the kept part of the last line taken.
  Text last;
  for (std::size_t i = pos; i < line_start - 1 && last.size() < kLineKept; ++i) {
    if (data[i] != '\r') last.push_back(static_cast<char16_t>(data[i]));
  }
  p.inread = last;
  in.Consume(line_start);
  Store(c, p);
}

}  // namespace varnel
