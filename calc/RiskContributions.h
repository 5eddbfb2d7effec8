#pragma once

// Where a portfolio's risk comes from. For weights w and covariance V, sigma = sqrt(w'V w):
//   marginal risk       (V w)_i / sigma            (d sigma / d w_i)
//   risk contribution   w_i (V w)_i / sigma        (they add up to sigma: Euler's theorem)
//   share of variance   100 w_i (V w)_i / w'V w    (they add up to 100)
// and, for weights that are all non-negative, the diversification ratio sum w_i sigma_i / sigma
// and the effective number of securities 1 / sum w_i^2.
//
// Expects: N weights (any sign) and V read through `cell` for i <= j, the upper triangle and
// the diagonal: the variance sees only V's symmetric part, so an unsymmetric V is read as
// that. Returns: the numbers above, in extended precision; V w and w'V w are summed with
// their rounding errors carried, so the contributions add up to sigma within a few units of
// rounding (`sumMiss` says how close). Fails with a status and no numbers: Stopped (polled
// once a row), InvalidSize (no weights), NotFinite (a weight, a cell or V w beyond the
// numbers), ZeroRisk (w'V w = 0: no direction in which the risk grows is defined),
// NegativeVariance (w'V w < 0: V is not positive semidefinite).

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

enum class RiskContributionsStatus {
  Solved,
  Stopped,
  InvalidSize,
  NotFinite,
  ZeroRisk,
  NegativeVariance,
};

// V(i, j) for i <= j.
using CovarianceCell = std::function<Extended(std::uint32_t i, std::uint32_t j)>;

// V stored row-major, N x N (V(i, j) = cov[i * n + j]), read through its upper triangle. The
// vector must outlive the cell.
CovarianceCell RowMajorCovariance(const std::vector<Extended>& cov, std::uint32_t n);

struct RiskContributions {
  RiskContributionsStatus status = RiskContributionsStatus::InvalidSize;
  std::vector<Extended> marginal;
  std::vector<Extended> contribution;
  std::vector<Extended> varianceShare;  // percent
  Extended variance = 0.0L;             // w'V w
  Extended risk = 0.0L;                 // sqrt(w'V w)
  // The sum of the contributions, and (sum - risk) / risk: zero in exact arithmetic.
  Extended contributionSum = 0.0L;
  Extended sumMiss = 0.0L;
  // Only for weights that are all non-negative (longOnly); NaN otherwise.
  bool longOnly = false;
  Extended diversificationRatio = 0.0L;
  Extended effectiveCount = 0.0L;
};

RiskContributions ComputeRiskContributions(const std::vector<Extended>& weights,
                                           const CovarianceCell& cell,
                                           const std::atomic<bool>& stop);

}  // namespace kelvora
