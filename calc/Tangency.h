#pragma once

// The tangency portfolio for a risk-free rate r: the frontier portfolio of the largest Sharpe
// ratio (E - r) / sigma, where the line from the rate (the capital market line
// E = r + SR sigma) touches the efficient branch.
//
// Unconstrained, in closed form from the basis of one solve:
//   w = V^-1 (m - r 1) / 1'V^-1 (m - r 1),   SR^2 = (m - r 1)'V^-1 (m - r 1) = D / A + A (r -
//   E0)^2.
// Constrained, exactly along the corner portfolios: on each segment the Sharpe ratio has one
// stationary point, found in closed form, so the result is the exact portfolio between two
// corners, not the best corner.

#include <atomic>

#include "calc/CornerSegments.h"
#include "calc/FrontierBasis.h"
#include "calc/RiskFreePortfolio.h"

namespace kelvora {

// Expects: a basis of a solve. Returns the tangency portfolio; ret, risk and the weights
// follow from the sums. Fails with NoFrontier (no positive definite V) and
// RateNotBelowMinimumVariance when r >= E0 (limit E0): then the line from r meets no point of
// the efficient branch, and the lower branch's point is no answer. With all returns equal the
// frontier is the minimum-variance portfolio, the answer for any r below their return.
RiskFreePortfolio TangencyOfBasis(const FrontierBasis& basis, Extended rate);

// Expects: the efficient branch of a constrained frontier (corners by increasing return, with
// weights; the stored risks good enough to rank corners). Returns the portfolio of the largest
// Sharpe ratio on the branch, interpolated exactly between two corners, its risk computed from
// its weights; a corner where the branch ends or bends is answer enough when the ratio peaks
// there, and so is a point of an unbounded tail. Fails with NoFrontier (no corners),
// RateNotBelowMaximumReturn when no portfolio returns more than r (limit the highest return),
// RateNotBelowTailVertex for a tail whose ratio has no largest value from r (limit the
// tail's vertex return), Stopped once `stop` is set.
RiskFreePortfolio TangencyOnBranch(const EfficientBranch& branch, Extended rate,
                                   const std::atomic<bool>& stop);

}  // namespace kelvora
