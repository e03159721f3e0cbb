#include "filters1d/smooth.hpp"

#include <algorithm>
#include <cmath>

namespace filters1d {

std::vector<double> gaussian_weights(double sigma, long r) {
  std::vector<double> full(2 * r + 1);
  double sum = 0;
  for (long k = -r; k <= r; ++k) {
    double q = static_cast<double>(k) / sigma;
    full[k + r] = std::exp(-0.5 * (q * q));
    sum += full[k + r];
  }
  std::vector<double> half(full.begin() + r, full.end());
  for (double& w : half) w /= sum;
  return half;
}

namespace {

// Rows per block: the block, its 2r extra rows and its output stay in cache.
std::size_t block_rows(std::size_t m) { return std::max<std::size_t>(16, 4096 / m); }

// Copies rows first … first + count - 1 of x, row indexes clamped to 0 … n-1.
void clamped_rows(const double* x, std::size_t n, std::size_t m, long first, std::size_t count, double* buf) {
  long last = static_cast<long>(n) - 1;
  long row = first;
  std::size_t t = 0;
  for (; t < count && row < 0; ++t, ++row) std::copy(x, x + m, buf + t * m);
  std::size_t inside = std::min<std::size_t>(count - t, row <= last ? static_cast<std::size_t>(last - row + 1) : 0);
  std::copy(x + row * m, x + (row + inside) * m, buf + t * m);
  t += inside;
  for (; t < count; ++t) std::copy(x + last * m, x + (last + 1) * m, buf + t * m);
}

}  // namespace

void gaussian(const double* x, std::size_t n, std::size_t m, const std::vector<double>& half, double* out) {
  const long r = static_cast<long>(half.size()) - 1;
  const std::size_t rows = block_rows(m);
  std::vector<double> buf((rows + 2 * r) * m);
  for (std::size_t i0 = 0; i0 < n; i0 += rows) {
    const std::size_t count = std::min(rows, n - i0);
    clamped_rows(x, n, m, static_cast<long>(i0) - r, count + 2 * r, buf.data());
    const std::size_t len = count * m;
    const double* centre = buf.data() + r * m;
    double* o = out + i0 * m;
    const double w0 = half[0];
    for (std::size_t j = 0; j < len; ++j) o[j] = w0 * centre[j];
    long k = 1;
    // Two offsets per pass halve the traffic through the output block.
    for (; k + 1 <= r; k += 2) {
      const double wa = half[k], wb = half[k + 1];
      const double *a0 = centre - k * m, *a1 = centre + k * m;
      const double *b0 = centre - (k + 1) * m, *b1 = centre + (k + 1) * m;
      for (std::size_t j = 0; j < len; ++j) o[j] += wa * (a0[j] + a1[j]) + wb * (b0[j] + b1[j]);
    }
    for (; k <= r; ++k) {
      const double wk = half[k];
      const double *a0 = centre - k * m, *a1 = centre + k * m;
      for (std::size_t j = 0; j < len; ++j) o[j] += wk * (a0[j] + a1[j]);
    }
  }
}

void uniform(const double* x, std::size_t n, std::size_t m, long size, double* out) {
  const long left = size / 2;
  const long last = static_cast<long>(n) - 1;
  auto row = [&](long p) { return x + std::clamp(p - left, 0L, last) * m; };
  // lead = cs[i + size] and trail = cs[i], both the running sums down the
  // extended column, accumulated in the same order as the full running sum.
  std::vector<double> lead(m, 0.0), trail(m, 0.0);
  const double divisor = static_cast<double>(size);
  for (long p = 0; p < size; ++p) {
    const double* v = row(p);
    for (std::size_t c = 0; c < m; ++c) lead[c] += v[c];
  }
  for (std::size_t i = 0; i < n; ++i) {
    double* o = out + i * m;
    for (std::size_t c = 0; c < m; ++c) o[c] = (lead[c] - trail[c]) / divisor;
    if (i + 1 == n) break;
    const double* in = row(static_cast<long>(i) + size);
    const double* gone = row(static_cast<long>(i));
    for (std::size_t c = 0; c < m; ++c) {
      lead[c] += in[c];
      trail[c] += gone[c];
    }
  }
}

}  // namespace filters1d
