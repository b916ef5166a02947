#include "writer/writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Each byte's lines padded to 32 bytes, in rows that a vector load takes
// whole, and their lengths apart: the encoding loop's own copy of the table.
struct Table {
  alignas(64) std::uint8_t lines[256][32];
  std::uint8_t size[256];
};

const Table& EncodeTable() {
  static const Table table = [] {
    Table t{};
    const auto& shared = bitlines::EncodingTable();
    for (std::size_t v = 0; v < 256; ++v) {
      std::memcpy(t.lines[v], shared[v].bytes.data(), 32);
      t.size[v] = shared[v].size;
    }
    return t;
  }();
  return table;
}

// The lines of src[0, n) into dst, each byte's copied as 32 bytes of which
// its own 24 to 32 count; dst has room for 32 bytes per source byte. Gives
// the bytes that count. Eight bytes at a time, each group's end found from
// its count of 1 bits, so that one group's stores need not wait for the
// lengths of the group before.
std::size_t EncodePortable(const Table& t, const std::uint8_t* src, std::size_t n,
                           std::uint8_t* dst) {
  std::size_t put = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t group;
    std::memcpy(&group, src + i, 8);
    std::size_t at = put;
    for (int j = 0; j < 8; ++j) {
      const auto b = static_cast<std::uint8_t>(group >> (8 * j));
      std::memcpy(dst + at, t.lines[b], 32);
      at += t.size[b];
    }
    // 24 bytes per byte and one more per 1 bit.
    put += 8 * 24 + static_cast<std::size_t>(std::popcount(group));
  }
  for (; i < n; ++i) {
    std::memcpy(dst + put, t.lines[src[i]], 32);
    put += t.size[src[i]];
  }
  return put;
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same with one 32-byte load and store per byte.
__attribute__((target("avx2,popcnt"))) std::size_t EncodeAvx2(const Table& t,
                                                              const std::uint8_t* src,
                                                              std::size_t n, std::uint8_t* dst) {
  std::size_t put = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t group;
    std::memcpy(&group, src + i, 8);
    std::size_t at = put;
    for (int j = 0; j < 8; ++j) {
      const auto b = static_cast<std::uint8_t>(group >> (8 * j));
      const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.lines[b]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at), v);
      at += t.size[b];
    }
    put += 8 * 24 + static_cast<std::size_t>(_mm_popcnt_u64(group));
  }
  for (; i < n; ++i) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.lines[src[i]]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + put), v);
    put += t.size[src[i]];
  }
  return put;
}
#endif

using EncodeFn = std::size_t (*)(const Table&, const std::uint8_t*, std::size_t, std::uint8_t*);

EncodeFn BestEncode() {
#if defined(__GNUC__) && defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return &EncodeAvx2;
#endif
  return &EncodePortable;
}

EncodeFn& CurrentEncode() {
  static EncodeFn encode = BestEncode();
  return encode;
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
  std::uint8_t* const dst = out.Reserve(0);
  const std::size_t room = out.room();
  const std::size_t i = std::min(n, room / 32);
  const std::size_t put = CurrentEncode()(EncodeTable(), data.data(), i, dst);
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

void ForcePortableEncode(bool on) { CurrentEncode() = on ? &EncodePortable : BestEncode(); }

}  // namespace varnel
