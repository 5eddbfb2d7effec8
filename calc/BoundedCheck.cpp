/*
 * Verifies a bounded portfolio answer from the problem data alone. CheckBoundedAnswer scans the
 * weights once, building compensated sums of w and mu'w, the largest bound excess and both
 * rounding bounds; only for finite weights does it ask MultiplierViolation for its optimality
 * report before choosing the first failing status. MultiplierViolation fits lambda and gamma by
 * least squares to the gradient that Gradient builds, then measures wrong-signed multipliers at
 * bounds and residuals between them.
 */
#include "calc/BoundedCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/CompensatedSum.h"

namespace kelvora {

namespace {

constexpr Extended kUnitRoundoff = std::numeric_limits<Extended>::epsilon() / 2;

// (Sigma w)(i) for every i.
std::vector<Extended> Gradient(const std::vector<Extended>& weights,
                               const std::vector<Extended>& cov) {
  const std::size_t n = weights.size();
  std::vector<Extended> grad(n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) {
    Extended sum = 0.0L;
    for (std::size_t j = 0; j < n; ++j) {
      // Zero weights add nothing to the product and are skipped.
      if (weights[j] != 0.0L) sum += cov[i * n + j] * weights[j];
    }
    grad[i] = sum;
  }
  return grad;
}

// On the weights strictly between their bounds, (Sigma w)(i) = lambda mu(i) + gamma; lambda
// and gamma by least squares there. At a lower bound the multiplier (Sigma w)(j) - lambda
// mu(j) - gamma is not negative, at an upper bound not positive. With fewer than two distinct
// free returns lambda is not determined and nothing is reported.
Extended MultiplierViolation(const std::vector<Extended>& weights, const std::vector<Extended>& cov,
                             const std::vector<Extended>& returns,
                             const std::vector<Extended>& lower,
                             const std::vector<Extended>& upper) {
  const std::size_t n = weights.size();
  const std::vector<Extended> grad = Gradient(weights, cov);
  Extended meanMu = 0.0L;
  Extended meanGrad = 0.0L;
  std::size_t free = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (weights[i] > lower[i] && weights[i] < upper[i]) {
      meanMu += returns[i];
      meanGrad += grad[i];
      ++free;
    }
  }
  // With under two free weights the line through the points has no slope to fit.
  if (free < 2) return 0.0L;
  meanMu /= static_cast<Extended>(free);
  meanGrad /= static_cast<Extended>(free);
  Extended sxx = 0.0L;
  Extended sxy = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    if (weights[i] > lower[i] && weights[i] < upper[i]) {
      sxx += (returns[i] - meanMu) * (returns[i] - meanMu);
      sxy += (returns[i] - meanMu) * (grad[i] - meanGrad);
    }
  }
  // Equal free returns make sxx zero; the negated test also turns a NaN sum into no report.
  if (!(sxx > 0.0L)) return 0.0L;
  // Example: free returns 0.1 and 0.2 with gradients 0.3 and 0.5 give means 0.15 and 0.4, sxx
  // 0.005, sxy 0.001, so lambda 0.2 and gamma 0.37.
  const Extended lambda = sxy / sxx;
  const Extended gamma = meanGrad - lambda * meanMu;
  Extended scale = 0.0L;
  for (std::size_t i = 0; i < n; ++i) scale = std::max(scale, std::fabs(cov[i * n + i]));
  Extended violation = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    const Extended eta = grad[i] - lambda * returns[i] - gamma;
    if (weights[i] <= lower[i]) {
      violation = std::max(violation, -eta);
    } else if (weights[i] >= upper[i]) {
      violation = std::max(violation, eta);
    } else {
      violation = std::max(violation, std::fabs(eta));
    }
  }
  // A zero diagonal leaves the violation unscaled rather than dividing by zero.
  return scale > 0.0L ? violation / scale : violation;
}

}  // namespace

TBoundedCheck CheckBoundedAnswer(const std::vector<Extended>& weights,
                                 const std::vector<Extended>& cov,
                                 const std::vector<Extended>& returns, Extended target,
                                 const std::vector<Extended>& lower,
                                 const std::vector<Extended>& upper) {
  TBoundedCheck check;
  const std::size_t n = weights.size();
  TCompensatedSum sum;
  TCompensatedSum ret;
  Extended absSum = 0.0L;
  Extended largestReturn = 0.0L;
  bool finite = true;
  for (std::size_t i = 0; i < n; ++i) {
    const Extended w = weights[i];
    finite = finite && std::isfinite(w);
    const Extended excess = std::max(lower[i] - w, w - upper[i]);
    // Strict comparison keeps the first security among equal excesses; a weight inside its bounds
    // has a negative excess and is never recorded.
    if (excess > check.boundExcess) {
      check.boundExcess = excess;
      check.boundSecurity = static_cast<std::uint32_t>(i);
    }
    sum.Add(w);
    ret.Add(returns[i] * w);
    absSum += std::fabs(w);
    largestReturn = std::max(largestReturn, std::fabs(returns[i]));
  }
  const auto count = static_cast<Extended>(n);
  check.sumResidual = sum.Value() - 1.0L;
  // Example: n = 3 with sum |w| = 1 gives 6 u.
  check.sumBound = (count + 3) * kUnitRoundoff * absSum;
  check.returnResidual = ret.Value() - target;
  check.returnBound = (2 * count + 10) * kUnitRoundoff * largestReturn;
  // The residuals and bound excess are still reported for non-finite weights; only the multiplier
  // report and later tests are skipped.
  if (!finite) {
    check.status = TBoundedCheckStatus::NotFinite;
    return check;
  }
  check.multiplierViolation = MultiplierViolation(weights, cov, returns, lower, upper);
  if (check.boundExcess > 0.0L) {
    check.status = TBoundedCheckStatus::BoundsMissed;
  } else if (!(std::fabs(check.sumResidual) <= check.sumBound)) {
    check.status = TBoundedCheckStatus::SumMissed;
  } else if (!(std::fabs(check.returnResidual) <= check.returnBound)) {
    check.status = TBoundedCheckStatus::ReturnMissed;
  }
  return check;
}

}  // namespace kelvora
