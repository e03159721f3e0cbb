#pragma once
// The AVX2 + FMA kernels, compiled for those instructions alone: call them
// only where the processor has them.
#include <cstddef>

namespace soundwarp::avx2 {

void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c);
std::size_t best_score(const float* c, const float* energy, std::size_t count);

}  // namespace soundwarp::avx2
