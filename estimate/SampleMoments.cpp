#include "estimate/SampleMoments.h"

namespace kelvora {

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

  const SeriesMatrix deviations = Deviations(returns, moments.mean);
  moments.covariance = SeriesMatrix(n, n);
  // Upper triangle accumulated row by row of the history, which keeps memory access linear.
  for (std::size_t t = 0; t < deviations.rows; ++t) {
    const Extended* d = deviations.Row(t);
    for (std::size_t i = 0; i < n; ++i) {
      Extended* out = &moments.covariance(i, 0);
      for (std::size_t j = i; j < n; ++j) out[j] += d[i] * d[j];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      moments.covariance(i, j) /= periods - 1;
      moments.covariance(j, i) = moments.covariance(i, j);
    }
  }
  return moments;
}

}  // namespace kelvora
