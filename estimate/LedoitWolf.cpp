#include "estimate/LedoitWolf.h"

#include <algorithm>
#include <cmath>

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

// The sums of the intensity's numerator: pi, and theta(i, j) = theta_ii,ij.
struct Fourth {
  Extended pi = 0;
  SeriesMatrix theta;
};

// One pass over the history: a_ij(t) = y_it y_jt - s_ij, pi = mean over t of sum_ij a_ij^2,
// theta(i, j) = mean over t of a_ii a_ij.
Fourth FourthMoments(const SeriesMatrix& deviations, const SeriesMatrix& s) {
  const std::size_t n = s.columns;
  const auto periods = static_cast<Extended>(deviations.rows);
  Fourth fourth;
  fourth.theta = SeriesMatrix(n, n);
  std::vector<Extended> a(n);
  for (std::size_t t = 0; t < deviations.rows; ++t) {
    const Extended* y = deviations.Row(t);
    for (std::size_t i = 0; i < n; ++i) {
      const Extended* sRow = s.Row(i);
      for (std::size_t j = 0; j < n; ++j) a[j] = y[i] * y[j] - sRow[j];
      Extended* theta = &fourth.theta(i, 0);
      const Extended aii = a[i];
      Extended squares = 0;
      for (std::size_t j = 0; j < n; ++j) {
        squares += a[j] * a[j];
        theta[j] += aii * a[j];
      }
      fourth.pi += squares;
    }
  }
  fourth.pi /= periods;
  for (Extended& value : fourth.theta.values) value /= periods;
  return fourth;
}

Extended Rho(const Fourth& fourth, const SeriesMatrix& s, Extended meanCorrelation) {
  const std::size_t n = s.columns;
  Extended rho = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // pi_ii is theta_ii,ii.
    rho += fourth.theta(i, i);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      // theta_jj,ij is theta(j, i).
      rho += meanCorrelation / 2 *
             (std::sqrt(s(j, j) / s(i, i)) * fourth.theta(i, j) +
              std::sqrt(s(i, i) / s(j, j)) * fourth.theta(j, i));
    }
  }
  return rho;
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
    const Fourth fourth = FourthMoments(Deviations(returns, moments.mean), s);
    const Extended kappa = (fourth.pi - Rho(fourth, s, result.meanCorrelation)) / gamma;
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
