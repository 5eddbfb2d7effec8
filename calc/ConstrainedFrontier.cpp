/*
 * Computes the minimum-variance frontier under per-security and group weight limits and answers
 * single-target queries from it. Solve checks and symmetrises the input, passes pure long-only
 * limits to the long-only solver, rejects limits that a simple sum shows to contradict, and
 * confirms a Cholesky factor before running the active-set walks. The walks first move every limit
 * in from a margin to reach the constrained minimum-variance portfolio, then follow the efficient
 * and inefficient branches from it, recording corners and any unbounded tail. OrderByReturn merges
 * both branches into byReturn. PortfolioAt interpolates along byReturn and relies on the state
 * Solve left in frontier_, longOnly_, lower_ and upper_.
 */
#include "calc/ConstrainedFrontier.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "calc/ActiveSetWalk.h"
#include "calc/LimitsFeasibility.h"

namespace kelvora {
namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();
// Relative to sqrt(Sigma(i,i) Sigma(j,j)), so the test does not depend on the units of the
// covariances.
constexpr Extended kSymmetryTolerance = 1e-12L;
// Corners whose weights agree this closely are one portfolio (as on the long-only frontier).
constexpr Extended kSamePortfolio = 0x1p-32L;
// Relative slack on the range's ends in PortfolioAt: an end of 0.1 accepts targets up to about
// 1.39e-18 beyond it.
constexpr Extended kEndSlack = 0x1p-56L;

// Cap on events per walk before it counts as cycling: n = 10 with 2 groups gives 16 * 12 + 16 =
// 208.
std::uint64_t EventLimit(std::uint32_t n, std::size_t groups) {
  return 16u * (static_cast<std::uint64_t>(n) + groups) + 16u;
}

// A relaxed load is enough because only the flag's own value is read; no other data is published
// through it.
bool Stopped(const std::atomic<bool>& stop) {
  return stop.load(std::memory_order_relaxed);
}

// Compares weight by weight up to a's length, so b must be at least as long as a.
bool SamePortfolio(const std::vector<Extended>& a, const std::vector<Extended>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i] - b[i]) > kSamePortfolio) return false;
  }
  return true;
}

// Takes a by value and returns it sorted and without duplicates, whatever order the inputs had.
std::vector<LimitRef> Union(std::vector<LimitRef> a, const std::vector<LimitRef>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  a.erase(std::unique(a.begin(), a.end()), a.end());
  return a;
}

// std::set_intersection needs both inputs sorted, which holds for the binding lists because they
// are built by Union or taken as held sets.
std::vector<LimitRef> Intersection(const std::vector<LimitRef>& a, const std::vector<LimitRef>& b) {
  std::vector<LimitRef> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both;
}

// Each shared status maps one to one; ConstraintsMissed, and any value not listed, falls through
// to ConstraintsMissed.
ConstrainedStatus FromLongOnly(LongOnlyStatus status) {
  switch (status) {
    case LongOnlyStatus::Solved:
      return ConstrainedStatus::Solved;
    case LongOnlyStatus::Stopped:
      return ConstrainedStatus::Stopped;
    case LongOnlyStatus::InvalidSize:
      return ConstrainedStatus::InvalidSize;
    case LongOnlyStatus::NotFinite:
      return ConstrainedStatus::NotFinite;
    case LongOnlyStatus::NotSymmetric:
      return ConstrainedStatus::NotSymmetric;
    case LongOnlyStatus::NotPositiveDefinite:
      return ConstrainedStatus::NotPositiveDefinite;
    case LongOnlyStatus::TargetOutOfRange:
      return ConstrainedStatus::TargetOutOfRange;
    case LongOnlyStatus::NumericalBreakdown:
      return ConstrainedStatus::NumericalBreakdown;
    case LongOnlyStatus::ConstraintsMissed:
      break;
  }
  return ConstrainedStatus::ConstraintsMissed;
}

}  // namespace

ConstrainedSolver::ConstrainedSolver(std::uint32_t n, std::vector<Extended> returns,
                                     std::vector<Extended> covariance, WeightLimits limits)
    : n_(n),
      returns_(std::move(returns)),
      cov_(std::move(covariance)),
      limits_(std::move(limits)) {}

// Clears the corner lists so a failed frontier carries no partial corners. Diagnostic fields such
// as asymmetric or infeasibility are set by the caller before the call and stay as they are.
void ConstrainedSolver::Fail(ConstrainedStatus status) {
  frontier_.status = status;
  frontier_.efficient.clear();
  frontier_.inefficient.clear();
  frontier_.byReturn.clear();
}

// Resets frontier_ and longOnly_ so a repeated Solve starts clean; PortfolioAt later decides by
// longOnly_ which solver answers. CheckInput must run first because it fills lower_ and upper_,
// which both LongOnlyLimits and FindContradiction read.
const ConstrainedFrontier& ConstrainedSolver::Solve(const std::atomic<bool>& stop) {
  frontier_ = ConstrainedFrontier{};
  longOnly_.reset();
  if (!CheckInput()) return frontier_;
  if (LongOnlyLimits()) {
    SolveLongOnly(stop);
    return frontier_;
  }
  // Contradictions that a simple sum shows are reported before any walk, together with the limits
  // that clash.
  if (auto contradiction = FindContradiction(lower_, upper_, limits_.groups)) {
    frontier_.infeasibility = std::move(*contradiction);
    Fail(ConstrainedStatus::Infeasible);
    return frontier_;
  }
  using Matrix = Eigen::Matrix<Extended, Eigen::Dynamic, Eigen::Dynamic>;
  // cov_ is exactly symmetric after CheckInput, so Eigen's column-major view of the row-major data
  // is the same matrix.
  const Eigen::Map<const Matrix> sigma(cov_.data(), n_, n_);
  // The factor is only a positive-definiteness test and is discarded.
  if (Eigen::LLT<Matrix>(sigma).info() != Eigen::Success) {
    Fail(ConstrainedStatus::NotPositiveDefinite);
    return frontier_;
  }
  if (Stopped(stop)) {
    Fail(ConstrainedStatus::Stopped);
    return frontier_;
  }
  SolveWalks(stop);
  return frontier_;
}

// ---- Checks -----------------------------------------------------------------------------

bool ConstrainedSolver::CheckInput() {
  const std::size_t n = n_;
  // An empty lower or upper vector means no limit of that kind; any other length must be n.
  if (n == 0 || returns_.size() != n || cov_.size() != n * n ||
      (!limits_.lower.empty() && limits_.lower.size() != n) ||
      (!limits_.upper.empty() && limits_.upper.size() != n)) {
    Fail(ConstrainedStatus::InvalidSize);
    return false;
  }
  const auto finite = [](Extended x) { return std::isfinite(x); };
  if (!std::all_of(returns_.begin(), returns_.end(), finite) ||
      !std::all_of(cov_.begin(), cov_.end(), finite)) {
    Fail(ConstrainedStatus::NotFinite);
    return false;
  }
  for (std::uint32_t i = 0; i < n_; ++i) {
    for (std::uint32_t j = i + 1; j < n_; ++j) {
      Extended& upper = cov_[i * n_ + j];
      Extended& lower = cov_[j * n_ + i];
      // With Sigma(i,i) = 4 and Sigma(j,j) = 9 the scale is 6, allowing a difference of 6e-12. A
      // zero diagonal gives scale 0, so any difference at all fails.
      const Extended scale = std::sqrt(std::fabs(cov_[i * n_ + i] * cov_[j * n_ + j]));
      if (std::fabs(upper - lower) > kSymmetryTolerance * scale) {
        frontier_.asymmetric = {i, j};
        Fail(ConstrainedStatus::NotSymmetric);
        return false;
      }
      // Both entries become their midpoint, so everything after this works with an exactly
      // symmetric matrix.
      upper = lower = upper + (lower - upper) / 2;
    }
  }
  // Absent limits become -inf and +inf, so later code treats every security alike.
  lower_ = limits_.lower.empty() ? std::vector<Extended>(n, -kInfinity) : limits_.lower;
  upper_ = limits_.upper.empty() ? std::vector<Extended>(n, kInfinity) : limits_.upper;
  const auto invalid = [&](LimitKind kind, std::uint32_t index) {
    frontier_.invalidLimit = {kind, index};
    Fail(ConstrainedStatus::InvalidLimits);
    return false;
  };
  for (std::uint32_t j = 0; j < n_; ++j) {
    // A lower limit of -inf is allowed because it stands for no limit, but +inf could never hold.
    if (std::isnan(lower_[j]) || lower_[j] == kInfinity) {
      return invalid(LimitKind::SecurityLower, j);
    }
    if (std::isnan(upper_[j]) || upper_[j] == -kInfinity) {
      return invalid(LimitKind::SecurityUpper, j);
    }
  }
  for (std::uint32_t g = 0; g < limits_.groups.size(); ++g) {
    const WeightGroup& group = limits_.groups[g];
    // seen resets for each group, so a security may sit in several groups but only once in any
    // one.
    std::vector<char> seen(n, 0);
    bool valid = !group.members.empty();
    for (const std::uint32_t j : group.members) {
      valid = valid && j < n_ && seen[j] == 0;
      if (j < n_) seen[j] = 1;
    }
    // An empty group, an out-of-range member or a repeated member is reported as that group's
    // lower limit.
    if (!valid || std::isnan(group.lower) || group.lower == kInfinity) {
      return invalid(LimitKind::GroupLower, g);
    }
    if (std::isnan(group.upper) || group.upper == -kInfinity) {
      return invalid(LimitKind::GroupUpper, g);
    }
  }
  return true;
}

// Weights that are >= 0 and sum to one are <= 1 anyway: an upper limit of 1 or more adds
// nothing to w >= 0.
bool ConstrainedSolver::LongOnlyLimits() const {
  if (!limits_.groups.empty()) return false;
  // Every lower limit must be exactly 0; a lower limit of -0.0 also compares equal.
  return std::all_of(lower_.begin(), lower_.end(), [](Extended l) { return l == 0.0L; }) &&
         std::all_of(upper_.begin(), upper_.end(), [](Extended u) { return u >= 1.0L; });
}

void ConstrainedSolver::SolveLongOnly(const std::atomic<bool>& stop) {
  // The long-only solver is kept in longOnly_ because PortfolioAt later delegates to it.
  longOnly_.emplace(n_, returns_, cov_);
  const LongOnlyFrontier& solved = longOnly_->Solve(stop);
  // Copied before the status check, so an asymmetry found there is reported even when the solve
  // fails.
  frontier_.asymmetric = solved.asymmetric;
  if (solved.status != LongOnlyStatus::Solved) {
    Fail(FromLongOnly(solved.status));
    return;
  }
  frontier_.status = ConstrainedStatus::Solved;
  frontier_.minReturn = solved.minReturn;
  frontier_.maxReturn = solved.maxReturn;
  // A limit binds only where the weight equals it exactly, so it depends on the long-only solver's
  // weights landing on the bound bit for bit.
  const auto convert = [this](const CornerPortfolio& corner) {
    ConstrainedCorner out{corner.ret, corner.risk, corner.lambda, corner.weights, {}};
    for (std::uint32_t j = 0; j < n_; ++j) {
      if (corner.weights[j] == 0.0L) out.binding.push_back({LimitKind::SecurityLower, j});
      if (corner.weights[j] == upper_[j]) out.binding.push_back({LimitKind::SecurityUpper, j});
    }
    return out;
  };
  // Read in reverse to give the order ConstrainedFrontier documents, with the minimum-variance
  // corner first in each branch.
  for (auto it = solved.efficient.rbegin(); it != solved.efficient.rend(); ++it) {
    frontier_.efficient.push_back(convert(*it));
  }
  for (auto it = solved.inefficient.rbegin(); it != solved.inefficient.rend(); ++it) {
    frontier_.inefficient.push_back(convert(*it));
  }
  for (const CornerPortfolio* corner : solved.ByReturn()) {
    frontier_.byReturn.push_back(convert(*corner));
  }
}

// ---- The walks --------------------------------------------------------------------------

namespace {

struct GroupLimits {
  std::vector<MovingLimit> lower;
  std::vector<MovingLimit> upper;
};

// A rate of zero keeps each limit at its value for every t.
std::vector<MovingLimit> Fixed(const std::vector<Extended>& values) {
  std::vector<MovingLimit> limits(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) limits[i] = {values[i], 0.0L};
  return limits;
}

// A limit that starts clear of the start's value `at` and reaches `limit` at t = 1. Started
// right at `at`, every limit the start breaks would bind at t = 0 at once; from a margin away
// they arrive one by one.
MovingLimit LowerFrom(Extended limit, Extended at, Extended margin) {
  // An infinite limit stays fixed, since limit - start would be inf - inf.
  if (!std::isfinite(limit)) return {limit, 0.0L};
  // For a limit of 0.1, a start weight of 0.3 and a margin of 0.25, the start is min(0.1, 0.3 -
  // 0.325) = -0.025 and the rate is 0.125. A limit already clear of the start weight by the margin
  // keeps its value with rate 0.
  const Extended start = std::min(limit, at - margin * (1.0L + std::fabs(at)));
  return {start, limit - start};
}

MovingLimit UpperFrom(Extended limit, Extended at, Extended margin) {
  if (!std::isfinite(limit)) return {limit, 0.0L};
  // This mirrors LowerFrom, so the rate is zero or negative.
  const Extended start = std::max(limit, at + margin * (1.0L + std::fabs(at)));
  return {start, limit - start};
}

}  // namespace

// First the minimum-variance portfolio under the limits: starting from the one under the
// budget alone, every limit moves from where it binds nothing to where it belongs while a walk
// follows the optimum (a limit that cannot be reached means the limits contradict each other).
// Then one walk for each branch from there, its trade-off from 0 upwards.
void ConstrainedSolver::SolveWalks(const std::atomic<bool>& stop) {
  // A power of four brings the largest variance into [1, 4): the weights do not change.
  Extended largest = 0.0L;
  // Positive definiteness has been checked by now, so the largest diagonal is positive and ilogb
  // is defined.
  for (std::uint32_t i = 0; i < n_; ++i) largest = std::max(largest, cov_[i * n_ + i]);
  // For a largest variance of 0.04, ilogb gives -5, the shift gives -3 and the exponent is 3.
  // Scaling by 2^6 then gives 2.56.
  const int exponent = -(std::ilogb(largest) >> 1);
  std::vector<Extended> walkCov = cov_;
  for (Extended& x : walkCov) x = std::ldexp(x, 2 * exponent);

  // The group data is split into parallel arrays in the form ActiveSetWalk takes.
  std::vector<std::vector<std::uint32_t>> members;
  std::vector<Extended> groupLower;
  std::vector<Extended> groupUpper;
  for (const WeightGroup& group : limits_.groups) {
    members.push_back(group.members);
    groupLower.push_back(group.lower);
    groupUpper.push_back(group.upper);
  }
  ActiveSetWalk walk(n_, walkCov, returns_, members);
  // The walk starts with every limit free, so the segment is the budget-only optimum; failing here
  // means the matrix could not be solved.
  if (!walk.FreeAll() || !walk.ComputeSegment()) {
    Fail(ConstrainedStatus::NotPositiveDefinite);
    return;
  }
  // The budget-only minimum-variance weights; every moving limit is placed relative to them.
  const std::vector<Extended> start = walk.WeightsAt(0.0L);
  const std::uint64_t limit = EventLimit(n_, members.size());
  // Follows the optimum while the limits move in from `margin` away; false with the state
  // where no portfolio met them.
  const auto approach = [&](Extended margin, ActiveSetWalk& moving) -> ConstrainedStatus {
    std::vector<MovingLimit> lower(n_), upper(n_), gLower, gUpper;
    for (std::uint32_t j = 0; j < n_; ++j) {
      lower[j] = LowerFrom(lower_[j], start[j], margin);
      upper[j] = UpperFrom(upper_[j], start[j], margin);
    }
    for (std::size_t g = 0; g < members.size(); ++g) {
      Extended sum = 0.0L;
      for (const std::uint32_t j : members[g]) sum += start[j];
      gLower.push_back(LowerFrom(groupLower[g], sum, margin));
      gUpper.push_back(UpperFrom(groupUpper[g], sum, margin));
    }
    moving.SetLimits(std::move(lower), std::move(upper), std::move(gLower), std::move(gUpper));
    moving.ComputeSegment();
    Extended t = 0.0L;
    for (std::uint64_t events = 0;; ++events) {
      if (Stopped(stop)) return ConstrainedStatus::Stopped;
      // Only a walk that runs past EventLimit is stopped, and that is reported as a numerical
      // breakdown.
      if (events > limit) return ConstrainedStatus::NumericalBreakdown;
      const WalkEvent event = moving.NextEvent(t);
      // No further event before t = 1 means every limit has reached its final value with the
      // optimum still feasible.
      if (event.kind == WalkEvent::Kind::None || event.t >= 1.0L) return ConstrainedStatus::Solved;
      t = event.t;
      if (!moving.Apply(event)) return ConstrainedStatus::NotPositiveDefinite;
      // A failed segment first tries to release a limit tied to the event; when neither works, no
      // portfolio meets the limits at this t.
      if (!moving.ComputeSegment() && !moving.ReleaseForEvent(event)) {
        return ConstrainedStatus::Infeasible;
      }
    }
  };
  // Limits that arrive together can leave the walk a degenerate state it cannot leave by one
  // release; limits that start elsewhere arrive in another order. Contradicting limits stop
  // every approach.
  ActiveSetWalk first = walk;
  ConstrainedStatus reached = approach(0.25L, first);
  if (reached == ConstrainedStatus::Infeasible) {
    // The held set of the first attempt is what gets reported if every later margin also fails.
    frontier_.infeasibility = {InfeasibleKind::General, first.Held()};
    for (const Extended margin : {0.7L, 0.07L, 2.0L}) {
      // Each retry starts from a fresh copy of the budget-only walk, not from the failed state.
      ActiveSetWalk again = walk;
      reached = approach(margin, again);
      if (reached != ConstrainedStatus::Infeasible) {
        first = std::move(again);
        break;
      }
    }
  }
  if (reached != ConstrainedStatus::Solved) return Fail(reached);
  walk = std::move(first);
  // The limits are now fixed at their final values, and RebuildHeld derives the held set for them;
  // a segment that cannot be computed then means the limits are infeasible.
  walk.SetLimits(Fixed(lower_), Fixed(upper_), Fixed(groupLower), Fixed(groupUpper));
  walk.RebuildHeld();
  if (!walk.ComputeSegment()) {
    frontier_.infeasibility = {InfeasibleKind::General, walk.Held()};
    return Fail(ConstrainedStatus::Infeasible);
  }

  const auto branch = [&](int sign, std::vector<ConstrainedCorner>& corners,
                          FrontierTail& tail) -> ConstrainedStatus {
    // A copy of the walk, so both branches start from the same minimum-variance state.
    ActiveSetWalk line = walk;
    // Sign +1 walks up in return (the efficient branch) and -1 walks down.
    line.SetSlopeSign(sign);
    if (!line.ComputeSegment()) return ConstrainedStatus::NumericalBreakdown;
    const auto corner = [&](Extended at) {
      ConstrainedCorner c;
      c.weights = line.WeightsAt(at);
      // The trade-off and risk are undone from the scaled matrix: lambda is divided by 4^exponent
      // and risk by 2^exponent. ret is filled in after the walk.
      c.lambda = std::ldexp(at, -2 * exponent);
      c.risk = std::ldexp(std::sqrt(line.VarianceAt(at)), -exponent);
      c.binding = line.Held();
      return c;
    };
    // Both branches record the minimum-variance portfolio at trade-off 0, and OrderByReturn merges
    // the two copies.
    corners.push_back(corner(0.0L));
    Extended at = 0.0L;
    for (std::uint64_t events = 0;; ++events) {
      if (Stopped(stop)) return ConstrainedStatus::Stopped;
      if (events > limit) return ConstrainedStatus::NumericalBreakdown;
      const WalkEvent event = line.NextEvent(at);
      if (event.kind == WalkEvent::Kind::None) break;
      // Events at the very same trade-off share one corner.
      if (event.t > at) corners.push_back(corner(event.t));
      at = event.t;
      if (!line.Apply(event)) return ConstrainedStatus::NotPositiveDefinite;
      // A weight that reaches its bound here is that bound exactly.
      if (event.kind == WalkEvent::Kind::SecurityBinds) {
        corners.back().weights[event.index] =
            event.side == WalkSide::Lower ? lower_[event.index] : upper_[event.index];
      }
      // The limits are known to be feasible here, so a failure is put down to rounding rather than
      // infeasibility.
      if (!line.ComputeSegment() && !line.ReleaseForEvent(event)) {
        return ConstrainedStatus::NumericalBreakdown;
      }
      // A corner takes the held sets after every event at its trade-off.
      corners.back().binding = Union(corners.back().binding, line.Held());
    }
    // The walk ran out of events but still moves, so the weights grow without bound along
    // Direction.
    if (line.Moving()) {
      tail.unbounded = true;
      tail.binding = line.Held();
      const std::vector<Extended> direction = line.Direction();
      Extended rate = 0.0L;
      for (std::uint32_t j = 0; j < n_; ++j) rate += returns_[j] * direction[j];
      tail.perReturn.resize(n_);
      // Dividing by mu'direction gives the weight change per unit of return, which is the form
      // PortfolioAt uses.
      for (std::uint32_t j = 0; j < n_; ++j) tail.perReturn[j] = direction[j] / rate;
    }
    for (ConstrainedCorner& c : corners) {
      Extended ret = 0.0L;
      // Returns come from the final, snapped weights, so corner returns match the weights
      // reported.
      for (std::uint32_t j = 0; j < n_; ++j) ret += returns_[j] * c.weights[j];
      c.ret = ret;
    }
    return ConstrainedStatus::Solved;
  };
  ConstrainedStatus status = branch(1, frontier_.efficient, frontier_.efficientTail);
  if (status == ConstrainedStatus::Solved) {
    // The inefficient branch runs only after the efficient one has succeeded.
    status = branch(-1, frontier_.inefficient, frontier_.inefficientTail);
  }
  if (status != ConstrainedStatus::Solved) return Fail(status);
  frontier_.status = ConstrainedStatus::Solved;
  OrderByReturn();
  // The ends are the outermost corners once both branches are merged: where a branch's last
  // corner is the other's first portfolio, the merged one keeps the return further out.
  frontier_.maxReturn =
      frontier_.efficientTail.unbounded ? kInfinity : frontier_.byReturn.back().ret;
  frontier_.minReturn =
      frontier_.inefficientTail.unbounded ? -kInfinity : frontier_.byReturn.front().ret;
}

// Both branches by return from the lowest corner up, each portfolio once: corners that are one
// portfolio (weights that stay put while the held set changes, or the two branches' shared
// start) merge, their binding limits together.
void ConstrainedSolver::OrderByReturn() {
  std::vector<ConstrainedCorner>& out = frontier_.byReturn;
  out.clear();
  const auto add = [&](const ConstrainedCorner& corner) {
    if (!out.empty() &&
        (SamePortfolio(out.back().weights, corner.weights) || !(corner.ret > out.back().ret))) {
      ConstrainedCorner& kept = out.back();
      // Keep the one further out (it ends its branch), with both corners' binding limits.
      std::vector<LimitRef> binding = Union(kept.binding, corner.binding);
      // A corner with a nonzero trade-off always wins. The shared minimum-variance corner (lambda
      // 0 in both branches) is simply replaced by its twin.
      if (corner.lambda != 0.0L || kept.lambda == 0.0L) kept = corner;
      kept.binding = std::move(binding);
      return;
    }
    out.push_back(corner);
  };
  // The inefficient branch reversed runs from the lowest return up to the minimum-variance corner,
  // and the efficient branch continues upwards from there.
  for (auto it = frontier_.inefficient.rbegin(); it != frontier_.inefficient.rend(); ++it) add(*it);
  for (const ConstrainedCorner& corner : frontier_.efficient) add(corner);
}

// ---- One target -------------------------------------------------------------------------

ConstrainedPortfolio ConstrainedSolver::PortfolioAt(Extended target) const {
  ConstrainedPortfolio result;
  // Diagnostics are copied first, so a failed Solve is reported through PortfolioAt unchanged.
  result.status = frontier_.status;
  result.asymmetric = frontier_.asymmetric;
  result.invalidLimit = frontier_.invalidLimit;
  result.infeasibility = frontier_.infeasibility;
  result.minReturn = frontier_.minReturn;
  result.maxReturn = frontier_.maxReturn;
  if (frontier_.status != ConstrainedStatus::Solved) return result;
  if (longOnly_) {
    const LongOnlyPortfolio p = longOnly_->PortfolioAt(target);
    result.status = FromLongOnly(p.status);
    result.weights = p.weights;
    result.ret = p.ret;
    result.risk = p.risk;
    result.refined = p.refined;
    result.missed = p.missed;
    for (std::uint32_t j = 0; j < p.weights.size(); ++j) {
      // Exact comparisons, as in SolveLongOnly.
      if (p.weights[j] == 0.0L) result.binding.push_back({LimitKind::SecurityLower, j});
      if (p.weights[j] == upper_[j]) result.binding.push_back({LimitKind::SecurityUpper, j});
    }
    return result;
  }
  // The range's ends come out of the walks with their rounding: a target typed as an end may
  // lie a few ulps beyond the computed one, and is that end.
  const Extended top = frontier_.maxReturn;
  const Extended bottom = frontier_.minReturn;
  // Infinite ends never snap, because target > +inf is always false.
  if (target > top && target - top <= kEndSlack * std::fabs(top)) target = top;
  if (target < bottom && bottom - target <= kEndSlack * std::fabs(bottom)) target = bottom;
  // Written negated so that a NaN target fails too and is reported out of range.
  if (!(target >= frontier_.minReturn && target <= frontier_.maxReturn)) {
    result.status = ConstrainedStatus::TargetOutOfRange;
    return result;
  }
  const std::vector<ConstrainedCorner>& corners = frontier_.byReturn;
  const ConstrainedCorner& first = corners.front();
  const ConstrainedCorner& last = corners.back();
  std::vector<Extended> weights;
  const auto along = [&](const ConstrainedCorner& end, const FrontierTail& tail) {
    weights.resize(n_);
    for (std::uint32_t j = 0; j < n_; ++j) {
      weights[j] = end.weights[j] + (target - end.ret) * tail.perReturn[j];
    }
    result.binding = tail.binding;
  };
  // Beyond the last corner on an unbounded side, the weights follow the tail's linear rate from
  // that corner.
  if (target > last.ret && frontier_.efficientTail.unbounded) {
    along(last, frontier_.efficientTail);
  } else if (target < first.ret && frontier_.inefficientTail.unbounded) {
    along(first, frontier_.inefficientTail);
  } else {
    // Rounding can leave the range's ends a hair outside the corners' returns.
    std::size_t i = 0;
    while (i + 1 < corners.size() && corners[i + 1].ret <= target) ++i;
    const ConstrainedCorner& low = corners[i];
    // The target is exactly a corner's return, or lies beyond the outer corners by rounding, so
    // that corner is used as it is.
    if (low.ret == target || i + 1 == corners.size() || target <= low.ret) {
      weights = low.weights;
      result.binding = low.binding;
    } else {
      const ConstrainedCorner& high = corners[i + 1];
      // With low.ret 0.05, high.ret 0.09 and a target of 0.06, the share is 0.25.
      const Extended share = (target - low.ret) / (high.ret - low.ret);
      weights.resize(n_);
      for (std::uint32_t j = 0; j < n_; ++j) {
        weights[j] = low.weights[j] + share * (high.weights[j] - low.weights[j]);
      }
      // Weights are linear between the corners, so only limits binding at both ends bind in
      // between.
      result.binding = Intersection(low.binding, high.binding);
    }
  }
  // Clamping removes rounding that pushed a weight past its bound.
  for (std::uint32_t j = 0; j < n_; ++j) weights[j] = std::clamp(weights[j], lower_[j], upper_[j]);
  Extended ret = 0.0L;
  Extended variance = 0.0L;
  for (std::uint32_t i = 0; i < n_; ++i) {
    ret += returns_[i] * weights[i];
    Extended row = 0.0L;
    // Risk uses the unscaled cov_ and the final, clamped weights.
    for (std::uint32_t j = 0; j < n_; ++j) row += cov_[i * n_ + j] * weights[j];
    variance += weights[i] * row;
  }
  result.weights = std::move(weights);
  result.ret = ret;
  // Rounding can make the quadratic form slightly negative, so it is floored at 0 before the
  // square root.
  result.risk = std::sqrt(std::max(variance, 0.0L));
  return result;
}

}  // namespace kelvora
