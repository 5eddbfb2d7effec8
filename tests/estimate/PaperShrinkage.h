#pragma once

// The shrinkage estimator of Ledoit and Wolf ("Honey, I shrunk the sample covariance matrix",
// 2004) transcribed term by term from the paper's formulas, with no reuse of the library's
// sums, as the reference its faster form is checked against.

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvora::test {

using Matrix = std::vector<std::vector<long double>>;

struct PaperShrinkage {
  long double intensity = 0;
  // The shrunk estimate with the paper's sample matrix (divisor T).
  Matrix sigma;
};

// y[t][i]: T x N returns.
inline PaperShrinkage PaperShrinkageOf(const Matrix& y) {
  const std::size_t T = y.size();
  const std::size_t N = y[0].size();
  std::vector<long double> ybar(N, 0);
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t t = 0; t < T; ++t) ybar[i] += y[t][i];
    ybar[i] /= T;
  }
  Matrix s(N, std::vector<long double>(N, 0));
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      for (std::size_t t = 0; t < T; ++t) s[i][j] += (y[t][i] - ybar[i]) * (y[t][j] - ybar[j]);
      s[i][j] /= T;
    }
  // Average sample correlation.
  long double rbar = 0;
  for (std::size_t i = 0; i + 1 < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j) rbar += s[i][j] / std::sqrt(s[i][i] * s[j][j]);
  rbar *= 2.0L / ((N - 1) * N);
  // Target F.
  Matrix f(N, std::vector<long double>(N));
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j)
      f[i][j] = i == j ? s[i][i] : rbar * std::sqrt(s[i][i] * s[j][j]);
  // pi_ij and the sum pi.
  auto piOf = [&](std::size_t i, std::size_t j) {
    long double sum = 0;
    for (std::size_t t = 0; t < T; ++t) {
      const long double term = (y[t][i] - ybar[i]) * (y[t][j] - ybar[j]) - s[i][j];
      sum += term * term;
    }
    return sum / T;
  };
  // theta_ii,ij.
  auto thetaOf = [&](std::size_t i, std::size_t j) {
    long double sum = 0;
    for (std::size_t t = 0; t < T; ++t) {
      sum += ((y[t][i] - ybar[i]) * (y[t][i] - ybar[i]) - s[i][i]) *
             ((y[t][i] - ybar[i]) * (y[t][j] - ybar[j]) - s[i][j]);
    }
    return sum / T;
  };
  long double pi = 0;
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) pi += piOf(i, j);
  long double rho = 0;
  for (std::size_t i = 0; i < N; ++i) rho += piOf(i, i);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      if (i == j) continue;
      rho += rbar / 2 *
             (std::sqrt(s[j][j] / s[i][i]) * thetaOf(i, j) +
              std::sqrt(s[i][i] / s[j][j]) * thetaOf(j, i));
    }
  long double gamma = 0;
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) gamma += (f[i][j] - s[i][j]) * (f[i][j] - s[i][j]);
  const long double kappa = (pi - rho) / gamma;
  PaperShrinkage result;
  result.intensity = std::max(0.0L, std::min(kappa / T, 1.0L));
  result.sigma = s;
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j)
      result.sigma[i][j] = result.intensity * f[i][j] + (1 - result.intensity) * s[i][j];
  return result;
}

}  // namespace kelvora::test
