#pragma once

// The minimum-risk portfolio under weight limits: minimise w'Sigma w subject to sum w = 1,
// mu'w = E, lower <= w <= upper (per security, either may be absent) and, for each group,
// groupLower <= sum of its weights <= groupUpper (either may be absent; securities may sit in
// several groups). Exact through the corner portfolios of the whole constrained frontier:
// between two adjacent corners the weights are linear in E.
//
// Expects: N >= 1 securities, returns mu (N values), Sigma (N x N row-major, symmetric to
// rounding, positive definite) and the limits (see WeightLimits).
// Returns: the corners of both branches (from the minimum-variance portfolio up to the
// highest attainable return and down to the lowest), the attainable range (infinite on a side
// where the limits leave the weights unbounded), and for a target the weights, the risk and
// the limits that bind there.
// Fails with a status and the numbers that explain it: limits that cannot all hold are
// refused before any solve, naming the limits that contradict each other where a simple sum
// shows it, else the limits held where the search for a feasible portfolio ran out.
// The long-only limits (every lower 0, no upper below 1, no group) are solved by the
// long-only solver, bit for bit its answers.

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "calc/LongOnlyFrontier.h"
#include "calc/WeightLimits.h"
#include "platform/Extended.h"

namespace kelvora {

enum class ConstrainedStatus : std::uint8_t {
  Solved,
  Stopped,              // the stop flag was set; no result
  InvalidSize,          // N = 0, or the returns or the matrix do not hold N, N x N values
  NotFinite,            // a return or a covariance is infinite or not a number
  NotSymmetric,         // Sigma(i, j) and Sigma(j, i) differ beyond rounding (asymmetric)
  InvalidLimits,        // a limit is NaN, a lower +inf or an upper -inf, a group names a
                        // security out of range, twice, or none (invalidLimit)
  Infeasible,           // no weights meet every limit (infeasibility)
  NotPositiveDefinite,  // Sigma has no Cholesky factor
  TargetOutOfRange,     // E outside [minReturn, maxReturn]
  NumericalBreakdown,   // rounding made the corner walk cycle; Sigma is too near singular
  ConstraintsMissed,    // (long-only limits) the answer missed its constraints beyond rounding
};

enum class InfeasibleKind : std::uint8_t {
  BoundsCrossed,        // a security's lower limit above its upper one
  LowerSumAboveOne,     // the lower limits sum to more than one
  UpperSumBelowOne,     // the upper limits sum to less than one
  GroupLimitsCrossed,   // a group's lower limit above its upper one
  GroupAgainstMembers,  // a group's limit beyond what its members' limits allow
  GroupAgainstBudget,   // a group's limit and the other securities' limits miss the budget
  GroupsConflict,       // two groups' limits (with their members') contradict each other
  General,              // no weights meet them all; `limits` are those held at the end
};

struct Infeasibility {
  InfeasibleKind kind = InfeasibleKind::General;
  std::vector<LimitRef> limits;  // the limits involved, sorted
};

// A corner of the constrained frontier.
struct ConstrainedCorner {
  Extended ret = 0.0L;     // mu'w
  Extended risk = 0.0L;    // sqrt(w'Sigma w), from the optimality conditions
  Extended lambda = 0.0L;  // the branch's trade-off, 0 at the minimum-variance corner
  std::vector<Extended> weights;
  // The limits that bind at this portfolio, sorted.
  std::vector<LimitRef> binding;
};

// The weights beyond a branch's last corner where the limits leave them unbounded: weights
// last.weights + (E - last.ret) perReturn.
struct FrontierTail {
  bool unbounded = false;
  std::vector<Extended> perReturn;
  std::vector<LimitRef> binding;
};

struct ConstrainedFrontier {
  ConstrainedStatus status = ConstrainedStatus::InvalidSize;
  AsymmetricPair asymmetric;
  LimitRef invalidLimit;
  Infeasibility infeasibility;
  // The attainable range (-inf / +inf where unbounded); set when solved.
  Extended minReturn = 0.0L;
  Extended maxReturn = 0.0L;
  // Both branches from the minimum-variance corner (first in both) outwards: the efficient
  // one up to maxReturn, the inefficient one down to minReturn.
  std::vector<ConstrainedCorner> efficient;
  std::vector<ConstrainedCorner> inefficient;
  FrontierTail efficientTail;
  FrontierTail inefficientTail;
  // Every corner once, by strictly increasing return.
  std::vector<ConstrainedCorner> byReturn;
};

struct ConstrainedPortfolio {
  ConstrainedStatus status = ConstrainedStatus::InvalidSize;
  AsymmetricPair asymmetric;
  LimitRef invalidLimit;
  Infeasibility infeasibility;
  Extended minReturn = 0.0L;
  Extended maxReturn = 0.0L;
  std::vector<Extended> weights;
  Extended ret = 0.0L;   // mu'w
  Extended risk = 0.0L;  // sqrt(w'Sigma w) of the weights given
  std::vector<LimitRef> binding;
  // For the long-only limits: the long-only answer's own record (see LongOnlyPortfolio).
  bool refined = false;
  TBoundedCheck missed;
};

class ConstrainedSolver {
 public:
  // Copies the problem; checks nothing yet.
  ConstrainedSolver(std::uint32_t n, std::vector<Extended> returns,
                    std::vector<Extended> covariance, WeightLimits limits);

  // Checks the problem and the limits, then computes the corners of both branches. Polls
  // `stop` between events; Stopped once it is set.
  const ConstrainedFrontier& Solve(const std::atomic<bool>& stop);
  const ConstrainedFrontier& Frontier() const { return frontier_; }

  // Expects a Solve before. The portfolio of least risk with return `target`: a corner's
  // weights at a corner's return, else the interpolation between the corners around it (or
  // along the tail), each weight kept within its bounds. Fails with the frontier's status, or
  // TargetOutOfRange outside [minReturn, maxReturn] or for a NaN target.
  ConstrainedPortfolio PortfolioAt(Extended target) const;

  std::uint32_t Count() const { return n_; }

 private:
  bool CheckInput();
  bool LongOnlyLimits() const;
  void SolveLongOnly(const std::atomic<bool>& stop);
  void SolveWalks(const std::atomic<bool>& stop);
  void Fail(ConstrainedStatus status);
  void OrderByReturn();

  std::uint32_t n_;
  std::vector<Extended> returns_;
  std::vector<Extended> cov_;
  WeightLimits limits_;
  std::vector<Extended> lower_;
  std::vector<Extended> upper_;
  std::optional<LongOnlySolver> longOnly_;
  ConstrainedFrontier frontier_;
};

}  // namespace kelvora
