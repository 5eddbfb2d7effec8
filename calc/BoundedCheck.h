#pragma once

// The check every bounded answer passes before anyone sees it: the weights sum to one, reach
// the target return and keep their bounds, each to the rounding the answer can carry. It does
// not trust the solver's own sums: everything is recomputed here in extended precision, the
// sums compensated, from the problem alone. Written for any bounds, so that a solver with
// general bounds reuses it as the long-only one does (bounds 0 and 1).

#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

enum class TBoundedCheckStatus : std::uint8_t {
  Met,
  NotFinite,     // a weight is infinite or not a number
  BoundsMissed,  // a weight lies outside [lower, upper] (no tolerance: bounds are exact)
  SumMissed,     // |sum w - 1| exceeds its rounding bound
  ReturnMissed,  // |mu'w - E| exceeds its rounding bound
};

struct TBoundedCheck {
  TBoundedCheckStatus status = TBoundedCheckStatus::Met;
  Extended sumResidual = 0.0L;     // sum w - 1
  Extended sumBound = 0.0L;        // what rounding alone can leave of it
  Extended returnResidual = 0.0L;  // mu'w - E
  Extended returnBound = 0.0L;
  // The largest distance of a weight beyond its bound (0 within) and its security (0-based).
  Extended boundExcess = 0.0L;
  std::uint32_t boundSecurity = 0;
  // The optimality conditions, reported and not judged (their rounding grows with the
  // condition of the held block, which the check does not know): the largest wrong-signed
  // multiplier of a weight at a bound, or stationarity residual of a weight between its
  // bounds, relative to the largest covariance. For the answer's reader (tests, reports).
  Extended multiplierViolation = 0.0L;

  bool Met() const { return status == TBoundedCheckStatus::Met; }
};

// Expects: n = weights.size() = returns.size() = lower.size() = upper.size() >= 1 and `cov`
// n x n row-major. Returns the status (the first of bounds, sum, return that fails) with every
// residual. The rounding bounds, with u = 2^-64 the unit roundoff of an extended value:
// - the answer's weights are divided by their sum, which leaves sum w - 1 within (n + 1) u
//   sum |w| (n - 1 roundings of the sum, one of each quotient); the compensated check adds
//   2 u: sumBound = (n + 3) u sum |w|;
// - its return is reached through returns mu'w that each carry n u max |mu| (from weights
//   that sum to one), a share between them (6 u) and the division by the sum ((n + 1) u);
//   the check adds 3 u: returnBound = (2 n + 10) u max |mu|.
TBoundedCheck CheckBoundedAnswer(const std::vector<Extended>& weights,
                                 const std::vector<Extended>& cov,
                                 const std::vector<Extended>& returns, Extended target,
                                 const std::vector<Extended>& lower,
                                 const std::vector<Extended>& upper);

}  // namespace kelvora
