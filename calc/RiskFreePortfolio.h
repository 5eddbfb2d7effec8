#pragma once

// The answer shared by the questions a risk-free rate asks of a frontier: the portfolio of the
// largest Sharpe ratio (the tangency portfolio) and the highest return within a risk. Numbers
// and a status only; the words are made where they are shown.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

enum class RiskFreeStatus : std::uint8_t {
  Solved,
  Stopped,  // the stop flag was set; no result
  // There is no frontier to search: the closed form found no positive definite V (a zero
  // pivot, an overflow, 1'V^-1 1 not positive), or the constrained frontier has no corners.
  NoFrontier,
  // Unconstrained: the rate is not below the minimum-variance return (`limit`), so the line
  // from the rate touches the inefficient branch, or only the asymptote: no tangency
  // portfolio on the efficient branch.
  RateNotBelowMinimumVariance,
  // Constrained: the rate is not below the highest attainable return (`limit`): no portfolio
  // earns more than the riskless asset.
  RateNotBelowMaximumReturn,
  // Constrained, the limits leaving the return unbounded: the rate is not below `limit`, the
  // return where the branch's last, unending stretch (a hyperbola) has its vertex. The Sharpe
  // ratio then only grows towards the slope of that stretch's asymptote and has no largest
  // value.
  RateNotBelowTailVertex,
  // The risk asked for is below the least attainable one (`limit`).
  RiskBelowMinimum,
  // The tangency portfolio needs a rate: none was given and no security is riskless.
  NoRate,
  // The riskless securities' returns differ from one another or from the rate given: the
  // first that differs is `conflict`, `limit` the rate it differs from.
  RisklessRateConflict,
};

struct RiskFreePortfolio {
  RiskFreeStatus status = RiskFreeStatus::Stopped;
  // N weights summing to one (empty unless Solved).
  std::vector<Extended> weights;
  Extended ret = 0.0L;
  Extended risk = 0.0L;
  // What a refusal names: a return for the rate statuses, a risk for RiskBelowMinimum.
  Extended limit = 0.0L;
  // For RisklessRateConflict: the security (0-based) whose return (`ret`) differs.
  std::uint32_t conflict = 0;
  // The share held in the riskless securities (on the capital market line), 0 otherwise.
  Extended riskless = 0.0L;
};

// (ret - rate) / risk; NaN where the risk is zero or either is not a number.
inline Extended SharpeRatio(Extended ret, Extended risk, Extended rate) {
  if (!(risk > 0.0L) || !std::isfinite(ret) || !std::isfinite(rate)) {
    return std::nanl("");
  }
  return (ret - rate) / risk;
}

}  // namespace kelvora
