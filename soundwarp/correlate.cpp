/*
 * Finds where a reference best fits inside a segment: correlate fills one sum per candidate
 * offset, then best_score picks the largest after normalising by window energy. Both choose
 * between AVX2 and portable kernels through one flag set at startup; builds for other processors
 * use the portable forms directly.
 */
#include "soundwarp/correlate.hpp"

#include <cmath>

#if defined(__x86_64__) || defined(_M_X64)
#define SOUNDWARP_X64 1
#include "soundwarp/correlate_avx2.hpp"
#ifdef _MSC_VER
#include <immintrin.h>
#include <intrin.h>
#endif
#endif

namespace soundwarp {

void correlate_portable(const float* seg, const float* ref, std::size_t len, std::size_t count,
                        float* c) {
  // Lanes run along the candidates so that each c[p] keeps its own sum in
  // order of j; the compiler vectorises the inner loop.
  constexpr std::size_t kBlock = 32;
  // Blocks are always full: with count 33 the second one writes c[32] to c[63], which is why the
  // buffers need kKernelPad.
  for (std::size_t p0 = 0; p0 < count; p0 += kBlock) {
    float acc[kBlock] = {};
    for (std::size_t j = 0; j < len; ++j) {
      const float r = ref[j];
      const float* s = seg + p0 + j;
      for (std::size_t i = 0; i < kBlock; ++i) acc[i] += s[i] * r;
    }
    for (std::size_t i = 0; i < kBlock; ++i) c[p0 + i] = acc[i];
  }
}

std::size_t best_score_portable(const float* c, const float* energy, std::size_t count) {
  std::size_t best = 0;
  float top = 0.0f;
  for (std::size_t p = 0; p < count; ++p) {
    // The small constant gives a silent window the score 0 instead of 0/0.
    const float score = c[p] / std::sqrt(energy[p] + 1e-09f);
    // NaN compares false with everything, so without this return it would be passed over
    // unnoticed.
    if (std::isnan(score)) return p;
    // The first candidate is taken even when negative, and the strict comparison keeps the earlier
    // of equal scores. A count of 0 returns 0.
    if (p == 0 || score > top) best = p, top = score;
  }
  return best;
}

#ifdef SOUNDWARP_X64

namespace {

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
  // _xgetbv may be executed only once osxsave is known to be set.
  if (!(fma && osxsave && avx)) return false;
  if ((_xgetbv(0) & 6) != 6) return false;  // the system saves the ymm state
  __cpuidex(info, 7, 0);
  return (info[1] >> 5) & 1;
#endif
}

// Reads as false until its initialiser has run, so a call from an earlier static initialiser takes
// the portable path.
const bool kAvx2 = has_avx2_fma();

}  // namespace

// Fused multiply-add rounds once per step, so the two paths can differ in the last bits of a sum.
void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c) {
  if (kAvx2)
    avx2::correlate(seg, ref, len, count, c);
  else
    correlate_portable(seg, ref, len, count, c);
}

std::size_t best_score(const float* c, const float* energy, std::size_t count) {
  return kAvx2 ? avx2::best_score(c, energy, count) : best_score_portable(c, energy, count);
}

#else

void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c) {
  correlate_portable(seg, ref, len, count, c);
}

std::size_t best_score(const float* c, const float* energy, std::size_t count) {
  return best_score_portable(c, energy, count);
}

#endif

}  // namespace soundwarp
