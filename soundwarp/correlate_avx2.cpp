// Compiled with AVX2 and FMA enabled. It includes no standard header with
// inline code, so that nothing built for those instructions can be shared
// with code built without them.
#include "soundwarp/correlate_avx2.hpp"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>

// The unrolled steps must inline for the accumulators to stay in registers.
#if defined(__GNUC__) || defined(__clang__)
#define SOUNDWARP_INLINE __attribute__((always_inline)) inline
#define SOUNDWARP_STEP __attribute__((always_inline))
#else
#define SOUNDWARP_INLINE __forceinline
#define SOUNDWARP_STEP
#endif

namespace soundwarp::avx2 {

namespace {

// Accumulators per block: 10 vectors of 8 candidates, with the 4 broadcasts
// and one loaded vector that is all of the 16 registers.
constexpr std::size_t kVectors = 10;
constexpr std::size_t kBlock = 8 * kVectors;

template <std::size_t I>
struct Index {
  static constexpr std::size_t value = I;
};

// f(Index<0>{}), ..., f(Index<Count - 1>{}), unrolled at compile time.
template <std::size_t Count, std::size_t I = 0, class F>
SOUNDWARP_INLINE void unroll(F&& f) {
  if constexpr (I < Count) {
    f(Index<I>{});
    unroll<Count, I + 1>(f);
  }
}

// One block of kBlock candidates from `s`. Vector t of the segment at offset
// j is what accumulator t needs for ref[j] and accumulator t - k needs for
// ref[j + 8k]: taking four reference values 8 apart per step, each loaded
// vector serves up to four accumulators.
SOUNDWARP_INLINE void block(const float* s, const float* ref, std::size_t len, float* out) {
  __m256 acc[kVectors];
  unroll<kVectors>([&](auto i) SOUNDWARP_STEP { acc[i.value] = _mm256_setzero_ps(); });
  std::size_t j0 = 0;
  for (; j0 + 32 <= len; j0 += 32) {
    for (std::size_t d = 0; d < 8; ++d) {
      const std::size_t j = j0 + d;
      const __m256 r0 = _mm256_broadcast_ss(ref + j), r1 = _mm256_broadcast_ss(ref + j + 8),
                   r2 = _mm256_broadcast_ss(ref + j + 16), r3 = _mm256_broadcast_ss(ref + j + 24);
      unroll<kVectors + 3>([&](auto t) SOUNDWARP_STEP {
        constexpr std::size_t v = decltype(t)::value;
        const __m256 x = _mm256_loadu_ps(s + j + 8 * v);
        if constexpr (v < kVectors) acc[v] = _mm256_fmadd_ps(x, r0, acc[v]);
        if constexpr (v >= 1 && v - 1 < kVectors) acc[v - 1] = _mm256_fmadd_ps(x, r1, acc[v - 1]);
        if constexpr (v >= 2 && v - 2 < kVectors) acc[v - 2] = _mm256_fmadd_ps(x, r2, acc[v - 2]);
        if constexpr (v >= 3 && v - 3 < kVectors) acc[v - 3] = _mm256_fmadd_ps(x, r3, acc[v - 3]);
      });
    }
  }
  for (std::size_t j = j0; j < len; ++j) {
    const __m256 r = _mm256_broadcast_ss(ref + j);
    unroll<kVectors>([&](auto i) SOUNDWARP_STEP {
      acc[i.value] = _mm256_fmadd_ps(_mm256_loadu_ps(s + j + 8 * i.value), r, acc[i.value]);
    });
  }
  unroll<kVectors>([&](auto i) SOUNDWARP_STEP { _mm256_storeu_ps(out + 8 * i.value, acc[i.value]); });
}

}  // namespace

void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c) {
  // The last block runs over the padding; c has room for what it writes.
  for (std::size_t p0 = 0; p0 < count; p0 += kBlock) block(seg + p0, ref, len, c + p0);
}

std::size_t best_score(const float* c, const float* energy, std::size_t count) {
  // Each lane keeps the first index of its own largest score; the first
  // index among the lanes holding the overall largest is then the first in
  // candidate order.
  const __m256 tiny = _mm256_set1_ps(1e-09f);
  __m256 top = _mm256_castsi256_ps(_mm256_set1_epi32(-8388608));  // -inf
  __m256i top_at = _mm256_setzero_si256();
  __m256i at = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i step = _mm256_set1_epi32(8);
  std::size_t p = 0;
  for (; p + 8 <= count; p += 8, at = _mm256_add_epi32(at, step)) {
    const __m256 norm = _mm256_sqrt_ps(_mm256_add_ps(_mm256_loadu_ps(energy + p), tiny));
    const __m256 score = _mm256_div_ps(_mm256_loadu_ps(c + p), norm);
    const int nan = _mm256_movemask_ps(_mm256_cmp_ps(score, score, _CMP_UNORD_Q));
    if (nan) {
      std::size_t first = p;
      while (!((nan >> (first - p)) & 1)) ++first;
      return first;
    }
    const __m256 better = _mm256_cmp_ps(score, top, _CMP_GT_OQ);
    top = _mm256_blendv_ps(top, score, better);
    top_at = _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(top_at), _mm256_castsi256_ps(at), better));
  }
  alignas(32) float tops[8];
  alignas(32) int tops_at[8];
  _mm256_store_ps(tops, top);
  _mm256_store_si256(reinterpret_cast<__m256i*>(tops_at), top_at);
  float best_value = tops[0];
  std::size_t best = static_cast<std::size_t>(tops_at[0]);
  for (int i = 1; i < 8; ++i) {
    const std::size_t i_at = static_cast<std::size_t>(tops_at[i]);
    if (tops[i] > best_value || (tops[i] == best_value && i_at < best))
      best_value = tops[i], best = i_at;
  }
  for (; p < count; ++p) {
    const __m128 e = _mm_set_ss(energy[p]);
    const float score =
        _mm_cvtss_f32(_mm_div_ss(_mm_set_ss(c[p]), _mm_sqrt_ss(_mm_add_ss(e, _mm_set_ss(1e-09f)))));
    if (score != score) return p;
    if (p == 0 || score > best_value) best_value = score, best = p;
  }
  return best;
}

}  // namespace soundwarp::avx2

#endif
