#pragma once

// The long-only minimum-risk portfolio: minimise w'Sigma w subject to sum w = 1, mu'w = E and
// w >= 0, exactly, through the corner portfolios of the whole long-only frontier (critical line
// algorithm). Between two adjacent corners the optimal weights are linear in E, so the
// portfolio for any target is the interpolation between the two corners around it.
//
// Two branches meet at the long-only minimum-variance portfolio: the efficient one from the
// highest return down to it, the inefficient one from the lowest return up to it. Together they
// give a portfolio for every E in [min mu, max mu].

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/BoundedCheck.h"
#include "calc/CornerPortfolio.h"
#include "calc/CriticalLine.h"
#include "calc/IdenticalSecurities.h"
#include "platform/Extended.h"

namespace kelvora {

enum class LongOnlyStatus : std::uint8_t {
  Solved,
  Stopped,              // the stop flag was set; no result
  InvalidSize,          // N = 0, or the returns or the matrix do not hold N, N x N values
  NotFinite,            // a return or a covariance is infinite or not a number
  NotSymmetric,         // Sigma(i, j) and Sigma(j, i) differ beyond rounding
  NotPositiveDefinite,  // Sigma has no Cholesky factor (or loses it to rounding on the way)
  TargetOutOfRange,     // E outside [min mu, max mu]
  NumericalBreakdown,   // rounding made the corner walk cycle; Sigma is too near singular
  ConstraintsMissed,    // the answer missed sum w = 1, mu'w = E or 0 <= w <= 1 beyond
                        // rounding, and refinement could not mend it
};

// For NotSymmetric: the first pair (0-based, row < column) whose elements differ.
struct AsymmetricPair {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
};

// The corners of both branches, or why there are none.
struct LongOnlyFrontier {
  LongOnlyStatus status = LongOnlyStatus::InvalidSize;
  AsymmetricPair asymmetric;
  // The attainable range of returns; set whenever the sizes are valid and the values finite.
  Extended minReturn = 0.0L;
  Extended maxReturn = 0.0L;
  // From the highest return (first, ret == maxReturn exactly) down to the minimum-variance
  // corner (last, lambda == 0). Empty unless solved.
  std::vector<CornerPortfolio> efficient;
  // From the lowest return (first, ret == minReturn exactly) up to the minimum-variance
  // corner (last). lambda is the trade-off of the branch on -mu.
  std::vector<CornerPortfolio> inefficient;

  // Returns the corners of both branches by increasing return, one for each portfolio: the
  // branches' lowest and highest corners (exactly min mu and max mu) first and last, returns
  // strictly increasing. Corners that are one portfolio (no weight differs by more than
  // 2^-32: both branches' minimum-variance corners, or events that rounding puts a hair apart
  // or out of order on a nearly flat stretch) appear once, the branch end or else the one of
  // least risk. Where the minimum-variance portfolio is not unique (a singular Sigma) both
  // branches' minimum-variance corners stay, and the stretch between them has their common
  // risk. Empty unless solved. Pointers into this object.
  std::vector<const CornerPortfolio*> ByReturn() const;
};

// The long-only portfolio for one target, or why there is none.
struct LongOnlyPortfolio {
  LongOnlyStatus status = LongOnlyStatus::InvalidSize;
  AsymmetricPair asymmetric;  // as in the frontier
  Extended minReturn = 0.0L;  // the attainable range, as in the frontier
  Extended maxReturn = 0.0L;
  std::vector<Extended> weights;  // N weights in [0, 1] summing to one to a few ulps
  Extended ret = 0.0L;            // mu'w of those weights (the target up to rounding)
  Extended risk = 0.0L;           // sqrt(w'Sigma w) of those weights: the minimum risk
  // The weights missed their constraints and were re-solved on their face (RefineOnFace);
  // `missed` is the check of the answer before that.
  bool refined = false;
  TBoundedCheck missed;
  // The check of the weights given (or, for kConstraintsMissed, of the best refused ones).
  TBoundedCheck check;
};

class LongOnlySolver {
 public:
  // Copies the problem: N securities, `returns` mu (N values) and `covariance` Sigma (N x N,
  // row-major: Sigma(i, j) = covariance[i * N + j]). Checks nothing yet.
  LongOnlySolver(std::uint32_t n, std::vector<Extended> returns, std::vector<Extended> covariance);

  // Checks the problem, then computes the corners of both branches. Polls `stop` (the
  // calculator's TerminatedFlag() fits) between corners and returns Stopped, with no corners,
  // once it is set.
  // Returns the frontier (also kept for PortfolioAt and Frontier()). Fails with InvalidSize,
  // NotFinite, NotSymmetric (with the first pair), NotPositiveDefinite or NumericalBreakdown;
  // LongOnlyMessage words each.
  // Securities listed more than once (equal returns and rows of Sigma) are solved as one and
  // their weight split evenly among the copies, so that their singular Sigma is no refusal.
  // Sigma(i, j) and Sigma(j, i) count as equal when they differ by at most 1e-12 times
  // sqrt(|Sigma(i, i) Sigma(j, j)|), so that a matrix written out in double still passes; the
  // solver then works on the mean of the two.
  const LongOnlyFrontier& Solve(const std::atomic<bool>& stop);

  // The frontier of the last Solve (status kInvalidSize before any Solve).
  const LongOnlyFrontier& Frontier() const { return frontier_; }

  // Expects a Solve before. Returns the portfolio of least risk with return `target`: the
  // corner itself when the target is a corner's return, else the exact interpolation of the
  // weights of the two corners around it; risk is computed from the returned weights.
  // Fails with the frontier's status when it did not solve, and with TargetOutOfRange
  // outside [min mu, max mu] (or a NaN target).
  // Every answer passes CheckBoundedAnswer (bounds 0 and 1) before it is returned; one that
  // fails is re-solved on the face of its held securities (RefineOnFace, `refined` set) and
  // checked again, and one that still fails is ConstraintsMissed, `missed` telling by how
  // much it missed.
  LongOnlyPortfolio PortfolioAt(Extended target) const;

  // Solve and PortfolioAt(target) in one, to the same answer bit for bit, walking each
  // branch (on two threads) only as far as the corners around the target. Where a branch
  // would fail further on (NumericalBreakdown, NotPositiveDefinite) the answer may still be
  // given. Frontier() afterwards is as before any Solve unless both branches were walked
  // whole.
  LongOnlyPortfolio SolveAt(Extended target, const std::atomic<bool>& stop);

  std::uint32_t Count() const { return n_; }

 private:
  bool Prepare(const std::atomic<bool>& stop, TIdenticalSecurities& identical);
  void Finish(LongOnlyStatus status);
  LongOnlyStatus Check();
  const LongOnlyFrontier& SolveCopiesOnce(const TIdenticalSecurities& identical,
                                          const std::atomic<bool>& stop);
  void ExpandCopies(const TIdenticalSecurities& identical, const std::vector<CornerPortfolio>& once,
                    std::vector<CornerPortfolio>& corners) const;
  void ScaleForWalk();
  bool CheckSymmetric();
  bool CheckPositiveDefinite();
  LongOnlyStatus SolveBothBranches(const std::atomic<bool>& stop);
  LongOnlyStatus SolveBranch(bool efficient, const std::atomic<bool>& stop,
                             std::vector<CornerPortfolio>& corners, const CornerTest& enough) const;
  LongOnlyStatus TiedStart(const std::vector<std::uint32_t>& tied, const std::atomic<bool>& stop,
                           std::vector<std::uint32_t>& start) const;
  void FinishCorner(CornerPortfolio& corner) const;
  Extended Variance(const std::vector<Extended>& weights) const;
  LongOnlyPortfolio PortfolioOf(const LongOnlyFrontier& frontier, Extended target) const;
  std::vector<Extended> WeightsAt(const LongOnlyFrontier& frontier, Extended target) const;
  void Guard(Extended target, LongOnlyPortfolio& result) const;
  void Fail(LongOnlyStatus status);

  std::uint32_t n_;
  std::vector<Extended> returns_;
  std::vector<Extended> cov_;
  // Sigma times 4^walkExponent_, for the corner walks.
  std::vector<Extended> walkCov_;
  int walkExponent_ = 0;
  LongOnlyFrontier frontier_;
};

// Convenience for a single answer: solves the frontier of the problem and returns the
// portfolio at `target` (see LongOnlySolver).
LongOnlyPortfolio SolveLongOnly(std::uint32_t n, std::vector<Extended> returns,
                                std::vector<Extended> covariance, Extended target,
                                const std::atomic<bool>& stop);

}  // namespace kelvora
