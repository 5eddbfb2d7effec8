#include "estimate/LedoitWolf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvora {

namespace {

Extended MeanCorrelation(const SeriesMatrix& s) {
  const std::size_t n = s.columns;
  Extended sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) sum += s(i, j) / std::sqrt(s(i, i) * s(j, j));
  }
  return sum * 2 / static_cast<Extended>(n * (n - 1));
}

SeriesMatrix Target(const SeriesMatrix& s, Extended meanCorrelation) {
  SeriesMatrix target(s.rows, s.columns);
  for (std::size_t i = 0; i < s.rows; ++i) {
    for (std::size_t j = 0; j < s.columns; ++j) {
      target(i, j) = i == j ? s(i, i) : meanCorrelation * std::sqrt(s(i, i) * s(j, j));
    }
  }
  return target;
}

// pi and rho of the paper in O(T N) after S, from two identities that hold because the
// mean over t of y_it y_jt is s_ij (y the deviations, S of divisor T):
//   pi_ij          = mean_t y_it^2 y_jt^2 - s_ij^2,  so  pi = mean_t (sum_i y_it^2)^2 - sum_ij
//   s_ij^2; theta_ii,ij    = mean_t y_it^3 y_jt - s_ii s_ij.
// theta_ii,ij is symmetric in its second pair, so both halves of rho's pair term are equal and
//   rho = sum_i pi_ii + rbar sum_i 1/sd_i sum_{j != i} sd_j theta_ii,ij,
// where sum_j sd_j theta_ii,ij = mean_t y_it^3 z_t - s_ii sum_j sd_j s_ij with
// z_t = sum_j sd_j y_jt.
struct PiRho {
  Extended pi = 0;
  Extended rho = 0;
};

PiRho PiAndRho(const SeriesMatrix& deviations, const SeriesMatrix& s, Extended meanCorrelation) {
  const std::size_t n = s.columns;
  const auto periods = static_cast<Extended>(deviations.rows);
  std::vector<Extended> sd(n);
  for (std::size_t i = 0; i < n; ++i) sd[i] = std::sqrt(s(i, i));
  Extended squaresSquared = 0;
  std::vector<Extended> fourth(n, 0);   // sum_t y_it^4
  std::vector<Extended> cubeByZ(n, 0);  // sum_t y_it^3 z_t
  for (std::size_t t = 0; t < deviations.rows; ++t) {
    const Extended* y = deviations.Row(t);
    Extended squares = 0;
    Extended z = 0;
    for (std::size_t i = 0; i < n; ++i) {
      squares += y[i] * y[i];
      z += sd[i] * y[i];
    }
    squaresSquared += squares * squares;
    for (std::size_t i = 0; i < n; ++i) {
      const Extended cube = y[i] * y[i] * y[i];
      fourth[i] += cube * y[i];
      cubeByZ[i] += cube * z;
    }
  }
  PiRho result;
  Extended sumSquares = 0;
  for (const Extended value : s.values) sumSquares += value * value;
  result.pi = squaresSquared / periods - sumSquares;
  Extended pairs = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Extended piii = fourth[i] / periods - s(i, i) * s(i, i);
    Extended sdByS = 0;
    for (std::size_t j = 0; j < n; ++j) sdByS += sd[j] * s(i, j);
    const Extended allThetas = cubeByZ[i] / periods - s(i, i) * sdByS;
    result.rho += piii;
    pairs += (allThetas - sd[i] * piii) / sd[i];
  }
  result.rho += meanCorrelation * pairs;
  return result;
}

Extended Gamma(const SeriesMatrix& target, const SeriesMatrix& s) {
  Extended gamma = 0;
  for (std::size_t k = 0; k < s.values.size(); ++k) {
    const Extended difference = target.values[k] - s.values[k];
    gamma += difference * difference;
  }
  return gamma;
}

}  // namespace

ShrunkCovariance ShrinkToConstantCorrelation(const SeriesMatrix& returns,
                                             const SampleMoments& moments) {
  const auto periods = static_cast<Extended>(returns.rows);
  // The paper's sample matrix has divisor T.
  SeriesMatrix s = moments.covariance;
  for (Extended& value : s.values) value *= (periods - 1) / periods;

  ShrunkCovariance result;
  result.meanCorrelation = MeanCorrelation(s);
  const SeriesMatrix target = Target(s, result.meanCorrelation);
  const Extended gamma = Gamma(target, s);
  if (gamma > 0) {
    const PiRho sums = PiAndRho(Deviations(returns, moments.mean), s, result.meanCorrelation);
    const Extended kappa = (sums.pi - sums.rho) / gamma;
    result.intensity = std::clamp(kappa / periods, Extended{0}, Extended{1});
  }
  const SeriesMatrix unbiasedTarget = Target(moments.covariance, result.meanCorrelation);
  result.covariance = moments.covariance;
  for (std::size_t k = 0; k < result.covariance.values.size(); ++k) {
    result.covariance.values[k] = result.intensity * unbiasedTarget.values[k] +
                                  (1 - result.intensity) * moments.covariance.values[k];
  }
  return result;
}

}  // namespace kelvora
