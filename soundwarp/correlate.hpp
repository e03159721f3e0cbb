#pragma once
// The correlation kernel of the window search.
#include <cstddef>

namespace soundwarp {

// Extra readable values the kernel may touch past the last candidate's window.
inline constexpr std::size_t kCorrelatePad = 64;

// c[p] = sum over j < len of seg[p + j] * ref[j], for p < count, each a plain
// float32 sum in order of j. `seg` must hold count + len - 1 + kCorrelatePad
// values (the padding is read, never used).
void correlate(const float* seg, const float* ref, std::size_t len, std::size_t count, float* c);

// The portable form, always available; for tests of the vectorised one.
void correlate_portable(const float* seg, const float* ref, std::size_t len, std::size_t count,
                        float* c);

}  // namespace soundwarp
