// The reader's scan over 64-byte chunks, for x86-64 processors with AVX2 or
// AVX-512BW, chosen at run time. From a line start, chunk after chunk of
// nothing but "0" CR LF and "00" CR LF lines gives all its bits at once (a
// line's bit is 1 exactly when a '0' stands three bytes before its LF);
// the first chunk that is anything else goes line end by line end over the
// same masks, a line that runs past a chunk carrying its counts into the
// next, and the fast run starts again at the next line start.
#include "reader/line_scan.h"

#if VARNEL_X86_SCAN

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace varnel::scan {

namespace {

struct Masks {
  std::uint64_t z, cr, lf;  // bit i set when byte i is '0', CR, LF
};

#define VARNEL_BMI __attribute__((target("bmi,bmi2,popcnt")))

VARNEL_BMI inline unsigned Count(std::uint64_t m) {
  return static_cast<unsigned>(_mm_popcnt_u64(m));
}

// The bits of `value` at the set bits of `mask`, packed low.
template <bool kPext>
VARNEL_BMI inline std::uint64_t Gather(std::uint64_t value, std::uint64_t mask) {
  if constexpr (kPext) {
    return _pext_u64(value, mask);
  } else {
    std::uint64_t r = 0;
    for (unsigned i = 0; mask != 0; mask &= mask - 1, ++i) {
      r |= ((value >> _tzcnt_u64(mask)) & 1) << i;
    }
    return r;
  }
}

namespace avx2 {

#define VARNEL_CHUNK_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

VARNEL_CHUNK_TARGET inline std::uint64_t Eq(__m256i lo, __m256i hi, char c) {
  const __m256i v = _mm256_set1_epi8(c);
  const auto l = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, v)));
  const auto h = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, v)));
  return l | (std::uint64_t{h} << 32);
}

VARNEL_CHUNK_TARGET inline Masks ChunkMasks(const std::uint8_t* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return {Eq(lo, hi, '0'), Eq(lo, hi, '\r'), Eq(lo, hi, '\n')};
}

constexpr bool kLoadsBefore = false;  // six more movemasks would cost more than the shifts
struct Before {
  std::uint64_t z1, z3, cr1;
};
[[maybe_unused]] inline Before BeforeMasks(const std::uint8_t*) { return {}; }

VARNEL_CHUNK_TARGET inline std::uint64_t NulMask(const std::uint8_t* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return Eq(lo, hi, 0);
}

#include "reader/line_scan_chunks.inc"

#undef VARNEL_CHUNK_TARGET

}  // namespace avx2

namespace avx512 {

#define VARNEL_CHUNK_TARGET __attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2,popcnt")))

VARNEL_CHUNK_TARGET inline Masks ChunkMasks(const std::uint8_t* p) {
  const __m512i v = _mm512_loadu_si512(p);
  return {_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('0')),
          _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r')),
          _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'))};
}

// With masks straight from compares, loading the bytes one and three
// before again is cheaper than shifting masks across chunks.
constexpr bool kLoadsBefore = true;
struct Before {
  std::uint64_t z1, z3, cr1;
};
VARNEL_CHUNK_TARGET inline Before BeforeMasks(const std::uint8_t* p) {
  const __m512i v1 = _mm512_loadu_si512(p - 1);
  const __m512i v3 = _mm512_loadu_si512(p - 3);
  return {_mm512_cmpeq_epi8_mask(v1, _mm512_set1_epi8('0')),
          _mm512_cmpeq_epi8_mask(v3, _mm512_set1_epi8('0')),
          _mm512_cmpeq_epi8_mask(v1, _mm512_set1_epi8('\r'))};
}

VARNEL_CHUNK_TARGET inline std::uint64_t NulMask(const std::uint8_t* p) {
  return _mm512_testn_epi8_mask(_mm512_loadu_si512(p), _mm512_loadu_si512(p));
}

#include "reader/line_scan_chunks.inc"

#undef VARNEL_CHUNK_TARGET

}  // namespace avx512

}  // namespace

std::size_t ScanAvx2Pext(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s) {
  return avx2::ScanChunks<true>(d, pos, end, s);
}

std::size_t ScanAvx2(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s) {
  return avx2::ScanChunks<false>(d, pos, end, s);
}

std::size_t ScanAvx512(const std::uint8_t* d, std::size_t pos, std::size_t end, State& s) {
  return avx512::ScanChunks<true>(d, pos, end, s);
}

__attribute__((target("avx2,bmi"))) std::size_t FindLineEndAvx2(const std::uint8_t* d, std::size_t n) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; n - i >= 32; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const auto m = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, nul))));
    if (m != 0) return i + static_cast<std::size_t>(_tzcnt_u32(m));
  }
  return i + FindLineEndPortable(d + i, n - i);
}

bool CpuHasAvx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

bool CpuHasAvx512() {
  return CpuHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

bool CpuHasFastPext() {
  if (!CpuHasAvx2()) return false;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return false;
  char vendor[12];
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  const bool amd_like = std::memcmp(vendor, "AuthenticAMD", 12) == 0 ||
                        std::memcmp(vendor, "HygonGenuine", 12) == 0;
  if (!amd_like) return true;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  unsigned family = (eax >> 8) & 0xF;
  if (family == 0xF) family += (eax >> 20) & 0xFF;
  // Before family 19h these processors run pext in microcode, hundreds of
  // cycles each.
  return family >= 0x19;
}

}  // namespace varnel::scan

#endif
