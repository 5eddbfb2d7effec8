#pragma once

// The portfolio of the highest return whose risk is at most S: on the efficient branch, where
// risk grows with return, the point of risk exactly S (the branch's top when S exceeds all of
// it).
//
// Unconstrained, in closed form from the basis of one solve:
//   E(S) = E0 + sqrt(D (A S^2 - 1)) / A,   w = V^-1 1 / A + sqrt((A S^2 - 1) / D) (V^-1 m - E0 V^-1
//   1).
// Constrained, on the segment of the corner list whose risks bracket S, by solving its
// quadratic sigma^2(t) = S^2.

#include <atomic>

#include "calc/CornerSegments.h"
#include "calc/FrontierBasis.h"
#include "calc/RiskFreePortfolio.h"

namespace kelvora {

// A risk this close to the minimum (relative, a few units of rounding, either side) counts as
// the minimum itself: near the vertex the weights move with the square root of the excess
// risk, so rounding alone would otherwise move them by some 1e-10.
inline constexpr Extended kRiskAtMinimumSlack = 64.0L * 0x1p-64L;

// Expects: a basis of a solve. Returns the frontier portfolio of risk S (the minimum-variance
// portfolio for S at the minimum; with all returns equal, for any S from it up). Fails with
// NoFrontier, and RiskBelowMinimum (limit 1 / sqrt(A)) for S below the minimum risk or not
// a number.
RiskFreePortfolio TargetRiskOfBasis(const FrontierBasis& basis, Extended risk);

// Expects: the efficient branch of a constrained frontier. Returns the branch's portfolio of
// risk S, exact between two corners or along an unbounded tail, or the highest-return corner
// when its risk is below S and the branch ends there;
// risk computed from the weights. Fails with NoFrontier (no corners), RiskBelowMinimum (limit
// the minimum-variance corner's risk), Stopped once `stop` is set.
RiskFreePortfolio TargetRiskOnBranch(const EfficientBranch& branch, Extended risk,
                                     const std::atomic<bool>& stop);

}  // namespace kelvora
