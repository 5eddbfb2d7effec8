/*
 * Splits a portfolio's risk sqrt(w'Vw) into parts, one per security. CovarianceTimes forms V w
 * from the upper triangle using compensated sums. The variance w·Vw must be finite and positive;
 * only then are the marginal risks, contributions and variance shares filled in, followed by the
 * long-only diversification measures. Each failure returns early with a status saying why and
 * leaves the vectors empty.
 */
#include "calc/RiskContributions.h"

#include <cmath>
#include <limits>

#include "calc/CompensatedSum.h"

namespace kelvora {

namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// V w, each entry summed with its rounding error; false when stopped. The upper triangle is
// read once: V(i, j) serves row i and, mirrored, row j.
bool CovarianceTimes(const std::vector<Extended>& w, const CovarianceCell& cell,
                     const std::atomic<bool>& stop, std::vector<Extended>& product) {
  const auto n = static_cast<std::uint32_t>(w.size());
  std::vector<Extended> hi(n, 0.0L);
  std::vector<Extended> lo(n, 0.0L);
  for (std::uint32_t i = 0; i < n; ++i) {
    // The stop flag is polled once per row, so a stop takes effect within one row's products.
    if (stop.load(std::memory_order_relaxed)) return false;
    AddProductCompensated(hi[i], lo[i], cell(i, i), w[i]);
    for (std::uint32_t j = i + 1; j < n; ++j) {
      const Extended v = cell(i, j);
      AddProductCompensated(hi[i], lo[i], v, w[j]);
      AddProductCompensated(hi[j], lo[j], v, w[i]);
    }
  }
  product.resize(n);
  // Each entry is folded into one value only at the end, after all its products were added up
  // together with their rounding errors.
  for (std::uint32_t i = 0; i < n; ++i) product[i] = hi[i] + lo[i];
  return true;
}

void AddLongOnlyMeasures(const std::vector<Extended>& w, const CovarianceCell& cell,
                         RiskContributions& r) {
  r.longOnly = true;
  Extended weighted = 0.0L;
  Extended weightedLo = 0.0L;
  Extended squares = 0.0L;
  Extended squaresLo = 0.0L;
  for (std::uint32_t i = 0; i < w.size(); ++i) {
    if (w[i] < 0.0L) r.longOnly = false;
    AddProductCompensated(weighted, weightedLo, w[i], std::sqrt(cell(i, i)));
    AddProductCompensated(squares, squaresLo, w[i], w[i]);
  }
  // Both measures are computed only when no weight is negative, otherwise they are NaN. Example:
  // weights 0.5 and 0.5 give an effective count of 1 / (0.25 + 0.25) = 2.
  r.diversificationRatio = r.longOnly ? (weighted + weightedLo) / r.risk : kNaN;
  r.effectiveCount = r.longOnly ? 1.0L / (squares + squaresLo) : kNaN;
}

}  // namespace

CovarianceCell RowMajorCovariance(const std::vector<Extended>& cov, std::uint32_t n) {
  // The lambda holds cov by reference, so the vector must outlive the returned function.
  return [&cov, n](std::uint32_t i, std::uint32_t j) {
    return cov[static_cast<std::size_t>(i) * n + j];
  };
}

RiskContributions ComputeRiskContributions(const std::vector<Extended>& weights,
                                           const CovarianceCell& cell,
                                           const std::atomic<bool>& stop) {
  RiskContributions r;
  // With no weights nothing is computed and the default result is returned.
  if (weights.empty()) return r;
  std::vector<Extended> vw;
  if (!CovarianceTimes(weights, cell, stop, vw)) {
    r.status = RiskContributionsStatus::Stopped;
    return r;
  }
  Extended variance = 0.0L;
  Extended varianceLo = 0.0L;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // Any infinite or NaN entry ends the run as NotFinite before the variance is summed.
    if (!std::isfinite(vw[i]) || !std::isfinite(weights[i])) {
      r.status = RiskContributionsStatus::NotFinite;
      return r;
    }
    AddProductCompensated(variance, varianceLo, weights[i], vw[i]);
  }
  r.variance = variance + varianceLo;
  if (!std::isfinite(r.variance)) {
    r.status = RiskContributionsStatus::NotFinite;
    return r;
  }
  // Zero and negative variances are told apart, and no square root is taken for either.
  if (r.variance <= 0.0L) {
    r.status = r.variance == 0.0L ? RiskContributionsStatus::ZeroRisk
                                  : RiskContributionsStatus::NegativeVariance;
    return r;
  }
  r.risk = std::sqrt(r.variance);
  const std::size_t n = weights.size();
  r.marginal.resize(n);
  r.contribution.resize(n);
  r.varianceShare.resize(n);
  Extended sum = 0.0L;
  Extended sumLo = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    r.marginal[i] = vw[i] / r.risk;
    // In exact arithmetic the contributions sum to the risk, since sum w_i (Vw)_i / sigma =
    // sigma^2 / sigma = sigma; sumMiss gives the relative rounding gap.
    r.contribution[i] = weights[i] * r.marginal[i];
    r.varianceShare[i] = 100.0L * (weights[i] * vw[i]) / r.variance;
    AddCompensated(sum, sumLo, r.contribution[i]);
  }
  r.contributionSum = sum + sumLo;
  r.sumMiss = (r.contributionSum - r.risk) / r.risk;
  AddLongOnlyMeasures(weights, cell, r);
  r.status = RiskContributionsStatus::Solved;
  return r;
}

}  // namespace kelvora
