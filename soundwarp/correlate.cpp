#include "soundwarp/correlate.hpp"

#if defined(__x86_64__) || defined(_M_X64)
#define SOUNDWARP_X64 1
#include <immintrin.h>
#ifdef _MSC_VER
#include <intrin.h>
#endif
#endif

namespace soundwarp {

namespace {

// One candidate as a dot product, for the few left over after the blocks.
float dot(const float* a, const float* b, std::size_t len) {
  float sum = 0.0f;
  for (std::size_t j = 0; j < len; ++j) sum += a[j] * b[j];
  return sum;
}

}  // namespace

void correlate_portable(const float* seg, const float* ref, std::size_t len, std::size_t count,
                        float* c) {
  // Lanes run along the candidates so that each c[p] keeps its own sum in
  // order of j; the compiler vectorises the inner loop.
  constexpr std::size_t kBlock = 32;
  std::size_t p0 = 0;
  for (; p0 + kBlock <= count; p0 += kBlock) {
    float acc[kBlock] = {};
    for (std::size_t j = 0; j < len; ++j) {
      const float r = ref[j];
      const float* s = seg + p0 + j;
      for (std::size_t i = 0; i < kBlock; ++i) acc[i] += s[i] * r;
    }
    for (std::size_t i = 0; i < kBlock; ++i) c[p0 + i] = acc[i];
  }
  for (; p0 < count; ++p0) c[p0] = dot(seg + p0, ref, len);
}

#ifdef SOUNDWARP_X64

namespace {

#if defined(__GNUC__) || defined(__clang__)
#define SOUNDWARP_AVX2 __attribute__((target("avx2,fma")))
#else
#define SOUNDWARP_AVX2
#endif

// Blocks of 64 candidates in eight accumulators, enough to hide the latency
// of the fused multiply-adds; one broadcast of ref[j] serves the block.
SOUNDWARP_AVX2 void correlate_avx2(const float* seg, const float* ref, std::size_t len,
                                   std::size_t count, float* c) {
  constexpr std::size_t kBlock = 64;
  std::size_t p0 = 0;
  // A block of which at least half is used beats that many single dots.
  for (; p0 + kBlock / 2 <= count; p0 += kBlock) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    const float* s = seg + p0;
    for (std::size_t j = 0; j < len; ++j, ++s) {
      const __m256 r = _mm256_broadcast_ss(ref + j);
      a0 = _mm256_fmadd_ps(_mm256_loadu_ps(s), r, a0);
      a1 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 8), r, a1);
      a2 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 16), r, a2);
      a3 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 24), r, a3);
      a4 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 32), r, a4);
      a5 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 40), r, a5);
      a6 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 48), r, a6);
      a7 = _mm256_fmadd_ps(_mm256_loadu_ps(s + 56), r, a7);
    }
    alignas(32) float out[kBlock];
    _mm256_store_ps(out, a0);
    _mm256_store_ps(out + 8, a1);
    _mm256_store_ps(out + 16, a2);
    _mm256_store_ps(out + 24, a3);
    _mm256_store_ps(out + 32, a4);
    _mm256_store_ps(out + 40, a5);
    _mm256_store_ps(out + 48, a6);
    _mm256_store_ps(out + 56, a7);
    const std::size_t used = count - p0 < kBlock ? count - p0 : kBlock;
    for (std::size_t i = 0; i < used; ++i) c[p0 + i] = out[i];
  }
  for (; p0 < count; ++p0) c[p0] = dot(seg + p0, ref, len);
}

bool has_avx2_fma() {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  int info[4];
  __cpuid(info, 0);
  if (info[0] < 7) return false;
  __cpuid(info, 1);
  const bool fma = (info[2] >> 12) & 1, osxsave = (info[2] >> 27) & 1, avx = (info[2] >> 28) & 1;
  if (!(fma && osxsave && avx)) return false;
  if ((_xgetbv(0) & 6) != 6) return false;  // the system saves the ymm state
  __cpuidex(info, 7, 0);
  return (info[1] >> 5) & 1;
#endif
}

}  // namespace

void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c) {
  static const bool avx2 = has_avx2_fma();
  if (avx2)
    correlate_avx2(seg, ref, len, count, c);
  else
    correlate_portable(seg, ref, len, count, c);
}

#else

void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c) {
  correlate_portable(seg, ref, len, count, c);
}

#endif

}  // namespace soundwarp
