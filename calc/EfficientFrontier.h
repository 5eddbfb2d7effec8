#pragma once

// The unconstrained mean-variance frontier in closed form, from the sums the solver computes:
//   sigma^2(E) = (A*E^2 - 2*B*E + C) / (A*C - B^2),   B = m'V^-1 1 (the solver's B2).
// Its vertex is the global minimum-variance portfolio, E0 = B/A, sigma0 = 1/sqrt(A). Above E0
// lies the efficient branch; below it the inefficient one, whose target E has an efficient
// twin 2*B/A - E with the same risk.

#include <string>
#include <vector>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

struct FrontierPoint {
  Extended ret = 0.0L;
  Extended risk = 0.0L;
};

class UnconstrainedFrontier {
 public:
  explicit UnconstrainedFrontier(const ClosedFormSums& sums);

  // A frontier exists when A > 0 and A*C - B^2 > 0 (V positive definite, returns not all
  // equal); every other call expects it.
  bool Exists() const;
  Extended MinVarianceReturn() const;
  Extended MinVarianceRisk() const;
  Extended Variance(Extended ret) const;
  Extended Risk(Extended ret) const;
  // The return on the other branch with the same risk.
  Extended Twin(Extended ret) const;

  // Returns `count` (>= 2) points from the vertex to `to`, exactly on the curve, spaced so
  // that the curve looks smooth at any zoom: evenly in asinh((E - E0) / w), where w is the
  // return span over which the curve turns from its vertex to its asymptote.
  std::vector<FrontierPoint> Branch(Extended to, int count) const;

 private:
  Extended a_;
  Extended b_;
  Extended c_;
  Extended d_;
};

// One or two Russian sentences on where the target stands: the minimum-risk portfolio, and
// whether the target is above it (efficient), at it, or below it (inefficient, with the
// return the same risk would give). `targetText` is the target as the user typed it.
std::string FrontierGuidance(const UnconstrainedFrontier& frontier, Extended target,
                             const std::string& targetText);

}  // namespace kelvora
