#pragma once

// The sample mean and covariance of per-period returns.

#include <vector>

#include "estimate/SeriesMatrix.h"

namespace kelvora {

struct SampleMoments {
  // N means, per period.
  std::vector<Extended> mean;
  // N x N sample covariance with divisor T - 1, per period; symmetric.
  SeriesMatrix covariance;
};

// Expects: T x N returns, T >= 2. Returns: their means and covariance (two passes: the
// means first, then the products of the deviations, for accuracy).
SampleMoments ComputeSampleMoments(const SeriesMatrix& returns);

// T x N deviations of the returns from their column means.
SeriesMatrix Deviations(const SeriesMatrix& returns, const std::vector<Extended>& mean);

}  // namespace kelvora
