#pragma once
// The kernels of the window search: cross-correlation of a segment with a
// reference at every candidate offset, and the best of them normalised by
// the energy of each candidate window. Vectorised for AVX2 with FMA where the processor
// has them, portable otherwise.
#include <cstddef>

namespace soundwarp {

// Values the kernels may read past the last candidate's window.
inline constexpr std::size_t kKernelPad = 128;

// c[p] = sum over j < len of seg[p + j] * ref[j], for p < count, each a plain
// float32 sum. `seg` must hold count + len - 1 + kKernelPad values (the
// padding is read, never used); `c` must hold count + kKernelPad values.
void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c);

// The p < count with the largest score c[p] / sqrt(energy[p] + 1e-9f),
// computed in float32: the first of equal scores, and the first NaN score
// wherever there is one.
std::size_t best_score(const float* c, const float* energy, std::size_t count);

// The portable forms, always available; for tests of the vectorised ones.
void correlate_portable(const float* seg, const float* ref, std::size_t len, std::size_t count,
                        float* c);
std::size_t best_score_portable(const float* c, const float* energy, std::size_t count);

}  // namespace soundwarp
