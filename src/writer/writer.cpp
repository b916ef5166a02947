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
  std::span<const std::uint8_t> data = in.Buffered();
  if (data.empty()) {
    WriterStep(p);  // no byte although not at the end: the step reports it
    return;
  }
  // Bytes beyond the size taken at the open are not converted.
  std::size_t n = data.size();
  if (in.has_size()) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, in.size() - in.consumed()));

  const auto& table = bitlines::EncodingTable();
  const std::uint8_t* src = data.data();
  const std::uint8_t* const end = src + n;
  while (src != end) {
    // Fill the output buffer in place while a whole byte's lines fit.
    std::uint8_t* dst = out.Reserve(32);
    std::size_t room = out.room();
    std::size_t put = 0;
    while (src != end && room - put >= 32) {
      const auto& e = table[*src++];
      std::memcpy(dst + put, e.bytes.data(), 32);
      put += e.size;
    }
    out.Commit(put);
    if (put == 0) {
      // A buffer too small for one byte's lines: write them piecewise.
      const auto& e = table[*src++];
      out.Write(e.bytes.data(), e.size);
    }
  }
  in.Consume(n);
  const std::uint8_t last = data[n - 1];
  p.inread = DecimalForm(last);
  DescribeByte(p, last);
}

}  // namespace varnel
