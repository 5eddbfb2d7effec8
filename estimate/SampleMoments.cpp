#include "estimate/SampleMoments.h"

namespace kelvora {

namespace {

Extended Dot(const Extended* a, const Extended* b, std::size_t length) {
  Extended sum = 0;
  for (std::size_t t = 0; t < length; ++t) sum += a[t] * b[t];
  return sum;
}

// Row i of `rows` with rows j to j + 3 at once: row i is loaded once for four sums.
void DotFour(const SeriesMatrix& rows, std::size_t i, std::size_t j, Extended divisor,
             SeriesMatrix& out) {
  const Extended* a = rows.Row(i);
  const Extended* b0 = rows.Row(j);
  const Extended* b1 = rows.Row(j + 1);
  const Extended* b2 = rows.Row(j + 2);
  const Extended* b3 = rows.Row(j + 3);
  Extended s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (std::size_t t = 0; t < rows.columns; ++t) {
    const Extended x = a[t];
    s0 += x * b0[t];
    s1 += x * b1[t];
    s2 += x * b2[t];
    s3 += x * b3[t];
  }
  out(i, j) = s0 / divisor;
  out(i, j + 1) = s1 / divisor;
  out(i, j + 2) = s2 / divisor;
  out(i, j + 3) = s3 / divisor;
}

}  // namespace

SeriesMatrix Deviations(const SeriesMatrix& returns, const std::vector<Extended>& mean) {
  SeriesMatrix deviations(returns.rows, returns.columns);
  for (std::size_t t = 0; t < returns.rows; ++t) {
    for (std::size_t i = 0; i < returns.columns; ++i) deviations(t, i) = returns(t, i) - mean[i];
  }
  return deviations;
}

SampleMoments ComputeSampleMoments(const SeriesMatrix& returns) {
  const std::size_t n = returns.columns;
  const auto periods = static_cast<Extended>(returns.rows);
  SampleMoments moments;
  moments.mean.assign(n, 0);
  for (std::size_t t = 0; t < returns.rows; ++t) {
    for (std::size_t i = 0; i < n; ++i) moments.mean[i] += returns(t, i);
  }
  for (Extended& m : moments.mean) m /= periods;

  // Deviations by security (N x T), so that each covariance is a dot product of two
  // contiguous rows summed in registers: 80-bit loads and stores to memory are slow.
  SeriesMatrix bySecurity(n, returns.rows);
  for (std::size_t t = 0; t < returns.rows; ++t) {
    for (std::size_t i = 0; i < n; ++i) bySecurity(i, t) = returns(t, i) - moments.mean[i];
  }
  moments.covariance = SeriesMatrix(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = i;
    for (; j + 4 <= n; j += 4) DotFour(bySecurity, i, j, periods - 1, moments.covariance);
    for (; j < n; ++j) {
      moments.covariance(i, j) =
          Dot(bySecurity.Row(i), bySecurity.Row(j), bySecurity.columns) / (periods - 1);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) moments.covariance(i, j) = moments.covariance(j, i);
  }
  return moments;
}

}  // namespace kelvora
