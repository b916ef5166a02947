#include "writer/writer.h"

#include <algorithm>
#include <cstring>

#include "bitlines/bitlines.h"

namespace varnel {

using namespace platform;
using bitlines::Slot;

namespace {

// Steps 3 to 7 of a step: the Program state that describes `byte`.
void DescribeByte(Program& p, std::int32_t byte) {
  // The value found by counting up until its decimal form equals inread is
  // the byte's value itself; that value is what binds, so it is taken as is.
  p.decint = byte;
  p.binu = Bin(p.decint);
  p.bintrim = Right(p.binu, 8);
  for (int k = 1; k <= bitlines::kSlots; ++k) Slot(p, k) = Mid(p.bintrim, 9 - k, 1);
}

}  // namespace

void WriterStep(Program& p) {
  if (Eof(*p.in)) return;
  const int byte = ReadByte(*p.in);
  p.inread = DecimalForm(byte);
  DescribeByte(p, byte);
  for (int k = 1; k <= bitlines::kSlots; ++k) {
    if (Slot(p, k) == bitlines::kSlot0) WriteLine(*p.in2, bitlines::kLineOf0);
    if (Slot(p, k) == bitlines::kSlot1) WriteLine(*p.in2, bitlines::kLineOf1);
  }
}

void WriterSteps(Program& p) {
  Stream& in = *p.in;
  Stream& out = *p.in2;
  if (Eof(in)) return;
  const std::span<const std::uint8_t> data = in.Buffered();
  // Bytes beyond the size taken at the open are not converted.
  std::size_t n = data.size();
  if (in.has_size()) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, in.size() - in.consumed()));

  // Whole bytes' lines while they fit in the Output stream's buffer, each
  // copied as 32 bytes of which its own 24 to 32 count. Writing the buffer
  // out is left to the step whose line finds it full, so that a failure is
  // raised in that step with its byte read and described, as the steps one
  // by one would raise it.
  const auto& table = bitlines::EncodingTable();
  std::uint8_t* const dst = out.Reserve(0);
  const std::size_t room = out.room();
  std::size_t put = 0;
  std::size_t i = 0;
  for (; i < n && room - put >= 32; ++i) {
    const auto& e = table[data[i]];
    std::memcpy(dst + put, e.bytes.data(), 32);
    put += e.size;
  }
  out.Commit(put);
  if (i > 0) {
    in.Consume(i);
    p.inread = DecimalForm(data[i - 1]);
    DescribeByte(p, data[i - 1]);
  }
  // The byte that does not fit, or no byte at all although not at the end:
  // the step writes the buffer out, or reports the failed read.
  if (i < n || n == 0) WriterStep(p);
}

}  // namespace varnel
