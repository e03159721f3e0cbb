#pragma once
// Smoothing along the first axis of an n × m row-major array of doubles, the
// edge samples repeated past both ends.
#include <cstddef>
#include <vector>

namespace filters1d {

// The normalised Gaussian weights for offsets 0 … r (the kernel is
// symmetric): exp(-0.5 (k / sigma)²) over their sum for k = -r … r.
std::vector<double> gaussian_weights(double sigma, long r);

// out[i] = Σ_{k=-r…r} x[clamp(i + k)] × w[|k|], for every column. `half`
// holds w[0 … r]. n must be positive.
void gaussian(const double* x, std::size_t n, std::size_t m, const std::vector<double>& half, double* out);

// out[i] = the mean of x[clamp(i - size/2)] … x[clamp(i + size - 1 - size/2)],
// as differences of running sums. n must be positive, size at least 1.
void uniform(const double* x, std::size_t n, std::size_t m, long size, double* out);

}  // namespace filters1d
