#include "calc/LongOnlyFrontier.h"

#include <fpu_control.h>

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <utility>

#include "calc/CriticalLine.h"
#include "calc/FaceRefinement.h"
#include "calc/IdenticalSecurities.h"

namespace kelvora {
namespace {

constexpr Extended kSymmetryTolerance = 1e-12L;

// Up to the window's size the covariance is checked in extended precision alone, as it
// always was.
constexpr std::uint32_t kExtendedCheckLimit = 100;

LongOnlyStatus FromLine(LineStatus status) {
  switch (status) {
    case LineStatus::Done:
      return LongOnlyStatus::Solved;
    case LineStatus::Stopped:
      return LongOnlyStatus::Stopped;
    case LineStatus::NotPositiveDefinite:
      return LongOnlyStatus::NotPositiveDefinite;
    case LineStatus::Breakdown:
    case LineStatus::Enough:  // only asked for by SolveAt, which handles it
      break;
  }
  return LongOnlyStatus::NumericalBreakdown;
}

bool Stopped(const std::atomic<bool>& stop) {
  return stop.load(std::memory_order_relaxed);
}

// Weights of the interpolation between two corners, divided by their sum like a corner's.
std::vector<Extended> Interpolate(const std::vector<Extended>& low,
                                  const std::vector<Extended>& high, Extended t) {
  std::vector<Extended> weights(low.size());
  Extended sum = 0.0L;
  for (std::size_t i = 0; i < low.size(); ++i) {
    // Both ends are >= 0 and t is in (0, 1), so no rounding takes this below zero.
    weights[i] = std::max(low[i] + t * (high[i] - low[i]), 0.0L);
    sum += weights[i];
  }
  for (Extended& w : weights) w /= sum;
  return weights;
}

// Corners whose weights agree this closely are one portfolio: far below what tells two
// corners of a frontier apart, far above the rounding of a corner's weights.
constexpr Extended kSamePortfolio = 0x1p-32L;

bool SamePortfolio(const std::vector<Extended>& a, const std::vector<Extended>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i] - b[i]) > kSamePortfolio) return false;
  }
  return true;
}

// The branches share nothing but the problem they read, so `second` runs on a helper thread
// where there is a second core, with the caller's x87 control word, so that each computes
// the same bits as on one thread; else the two run in turn. What the helper throws (no
// memory) reaches the caller as if it had run there, after both have ended.
template <typename First, typename Second>
void BothAtOnce(const First& first, const Second& second) {
  if (std::thread::hardware_concurrency() < 2) {
    first();
    second();
    return;
  }
  fpu_control_t control = 0;
  _FPU_GETCW(control);
  std::exception_ptr secondFailure;
  {
    const std::jthread helper([&] {
      _FPU_SETCW(control);
      try {
        second();
      } catch (...) {
        secondFailure = std::current_exception();
      }
    });
    first();
  }
  if (secondFailure) std::rethrow_exception(secondFailure);
}

}  // namespace

std::vector<const CornerPortfolio*> LongOnlyFrontier::ByReturn() const {
  std::vector<const CornerPortfolio*> kept;
  if (status != LongOnlyStatus::Solved) return kept;
  const CornerPortfolio* const lowEnd = &inefficient.front();
  const CornerPortfolio* const highEnd = &efficient.front();
  // Of two corners that are one portfolio (or out of order), the branch end, else the one of
  // least risk, else the earlier.
  const auto preferred = [&](const CornerPortfolio* a, const CornerPortfolio* b) {
    if (a == lowEnd || a == highEnd) return a;
    if (b == lowEnd || b == highEnd) return b;
    return b->risk < a->risk ? b : a;
  };
  const auto add = [&](const CornerPortfolio* corner) {
    while (!kept.empty() && (!(corner->excess > kept.back()->excess) ||
                             SamePortfolio(corner->weights, kept.back()->weights))) {
      corner = preferred(kept.back(), corner);
      kept.pop_back();
    }
    kept.push_back(corner);
  };
  for (const CornerPortfolio& corner : inefficient) add(&corner);
  for (auto it = efficient.rbegin(); it != efficient.rend(); ++it) add(&*it);
  return kept;
}

LongOnlySolver::LongOnlySolver(std::uint32_t n, std::vector<Extended> returns,
                               std::vector<Extended> covariance)
    : n_(n), returns_(std::move(returns)), cov_(std::move(covariance)) {}

void LongOnlySolver::Fail(LongOnlyStatus status) {
  frontier_.status = status;
  frontier_.efficient.clear();
  frontier_.inefficient.clear();
}

const LongOnlyFrontier& LongOnlySolver::Solve(const std::atomic<bool>& stop) {
  frontier_ = LongOnlyFrontier{};
  TIdenticalSecurities identical;
  if (!Prepare(stop, identical)) return frontier_;
  if (identical.Any()) return SolveCopiesOnce(identical, stop);
  Finish(SolveBothBranches(stop));
  return frontier_;
}

bool LongOnlySolver::Prepare(const std::atomic<bool>& stop, TIdenticalSecurities& identical) {
  if (Check() != LongOnlyStatus::Solved) return false;
  if (Stopped(stop)) {
    Fail(LongOnlyStatus::Stopped);
    return false;
  }
  identical = FindIdenticalSecurities(n_, returns_, cov_);
  if (identical.Any()) return true;
  if (!CheckPositiveDefinite()) {
    Fail(LongOnlyStatus::NotPositiveDefinite);
    return false;
  }
  ScaleForWalk();
  return true;
}

void LongOnlySolver::Finish(LongOnlyStatus status) {
  if (status != LongOnlyStatus::Solved) {
    Fail(status);
    return;
  }
  frontier_.status = LongOnlyStatus::Solved;
}

// Each branch walks towards the target from its end of the returns (the efficient one down
// from the highest, the inefficient one up from the lowest), both at once, until one has two
// final corners past the target, the further one clearly apart from the other: the corners
// that bracket the target are then the same as in the whole frontier, and the other walk is
// abandoned. Where neither does (a target at the minimum-variance return), both branches are
// whole and the answer comes from the whole frontier.
LongOnlyPortfolio LongOnlySolver::SolveAt(Extended target, const std::atomic<bool>& stop) {
  frontier_ = LongOnlyFrontier{};
  TIdenticalSecurities identical;
  if (!Prepare(stop, identical)) return PortfolioAt(target);
  // A target out of range is refused after the whole walk, as Solve and PortfolioAt would.
  const bool inRange = target >= frontier_.minReturn && target <= frontier_.maxReturn;
  if (identical.Any() || !inRange) {
    if (identical.Any()) {
      SolveCopiesOnce(identical, stop);
    } else {
      Finish(SolveBothBranches(stop));
    }
    return PortfolioAt(target);
  }
  const Extended excess = target - frontier_.minReturn;
  std::atomic<bool> found{false};
  const auto towards = [&](bool efficient, bool& bracketed) -> CornerTest {
    return [this, &found, &bracketed, excess, efficient, past = std::vector<Extended>{},
            pastExcess = Extended{0}](const std::vector<CornerPortfolio>& corners) mutable {
      if (found.load(std::memory_order_relaxed)) return true;
      CornerPortfolio corner = corners[corners.size() - 2];
      FinishCorner(corner);
      const auto beyond = [efficient](Extended a, Extended b) { return efficient ? a < b : a > b; };
      if (!beyond(corner.excess, excess)) return false;
      bracketed = !past.empty() && beyond(corner.excess, pastExcess) &&
                  !SamePortfolio(corner.weights, past);
      past = std::move(corner.weights);
      pastExcess = corner.excess;
      if (bracketed) found.store(true, std::memory_order_relaxed);
      return bracketed;
    };
  };
  bool high = false;
  bool low = false;
  LongOnlyStatus highStatus = LongOnlyStatus::Solved;
  LongOnlyStatus lowStatus = LongOnlyStatus::Solved;
  BothAtOnce(
      [&] { highStatus = SolveBranch(true, stop, frontier_.efficient, towards(true, high)); },
      [&] { lowStatus = SolveBranch(false, stop, frontier_.inefficient, towards(false, low)); });
  LongOnlyFrontier partial = std::move(frontier_);
  frontier_ = LongOnlyFrontier{};
  partial.status = LongOnlyStatus::Solved;
  if (highStatus == LongOnlyStatus::Solved && high) {
    partial.inefficient = {partial.efficient.back()};
    return PortfolioOf(partial, target);
  }
  if (lowStatus == LongOnlyStatus::Solved && low) {
    partial.efficient = {partial.inefficient.back()};
    return PortfolioOf(partial, target);
  }
  frontier_ = std::move(partial);
  Finish(highStatus != LongOnlyStatus::Solved ? highStatus : lowStatus);
  return PortfolioAt(target);
}

// The problem with one copy of each security listed more than once, solved by a solver of
// its own; each corner's weight of a security is then split evenly among its copies.
const LongOnlyFrontier& LongOnlySolver::SolveCopiesOnce(const TIdenticalSecurities& identical,
                                                        const std::atomic<bool>& stop) {
  const auto m = static_cast<std::uint32_t>(identical.first.size());
  std::vector<Extended> returns(m);
  std::vector<Extended> cov(static_cast<std::size_t>(m) * m);
  for (std::uint32_t r = 0; r < m; ++r) {
    const std::uint32_t i = identical.first[r];
    returns[r] = returns_[i];
    for (std::uint32_t c = 0; c < m; ++c) cov[r * m + c] = cov_[i * n_ + identical.first[c]];
  }
  LongOnlySolver once(m, std::move(returns), std::move(cov));
  const LongOnlyFrontier& solved = once.Solve(stop);
  if (solved.status != LongOnlyStatus::Solved) {
    Fail(solved.status);
    frontier_.asymmetric = solved.asymmetric;
    return frontier_;
  }
  ExpandCopies(identical, solved.efficient, frontier_.efficient);
  ExpandCopies(identical, solved.inefficient, frontier_.inefficient);
  frontier_.status = LongOnlyStatus::Solved;
  return frontier_;
}

void LongOnlySolver::ExpandCopies(const TIdenticalSecurities& identical,
                                  const std::vector<CornerPortfolio>& once,
                                  std::vector<CornerPortfolio>& corners) const {
  corners.clear();
  for (const CornerPortfolio& source : once) {
    CornerPortfolio& corner = corners.emplace_back();
    corner.lambda = source.lambda;
    corner.risk = source.risk;
    corner.weights.resize(n_);
    for (std::uint32_t i = 0; i < n_; ++i) {
      const std::uint32_t g = identical.group[i];
      corner.weights[i] = source.weights[g] / static_cast<Extended>(identical.copies[g]);
    }
    for (std::uint32_t i = 0; i < n_; ++i) {
      const std::uint32_t g = identical.group[i];
      if (std::find(source.entered.begin(), source.entered.end(), g) != source.entered.end()) {
        corner.entered.push_back(i);
      }
      if (std::find(source.left.begin(), source.left.end(), g) != source.left.end()) {
        corner.left.push_back(i);
      }
    }
    FinishCorner(corner);
  }
}

// ---- Checks -----------------------------------------------------------------------------

LongOnlyStatus LongOnlySolver::Check() {
  const std::size_t n = n_;
  if (n == 0 || returns_.size() != n || cov_.size() != n * n) {
    Fail(LongOnlyStatus::InvalidSize);
    return frontier_.status;
  }
  const auto finite = [](Extended x) { return std::isfinite(x); };
  if (!std::all_of(returns_.begin(), returns_.end(), finite) ||
      !std::all_of(cov_.begin(), cov_.end(), finite)) {
    Fail(LongOnlyStatus::NotFinite);
    return frontier_.status;
  }
  const auto [low, high] = std::minmax_element(returns_.begin(), returns_.end());
  frontier_.minReturn = *low;
  frontier_.maxReturn = *high;
  if (!CheckSymmetric()) return frontier_.status;
  return LongOnlyStatus::Solved;
}

bool LongOnlySolver::CheckSymmetric() {
  for (std::uint32_t i = 0; i < n_; ++i) {
    for (std::uint32_t j = i + 1; j < n_; ++j) {
      Extended& upper = cov_[i * n_ + j];
      Extended& lower = cov_[j * n_ + i];
      const Extended scale = std::sqrt(std::fabs(cov_[i * n_ + i] * cov_[j * n_ + j]));
      if (std::fabs(upper - lower) > kSymmetryTolerance * scale) {
        Fail(LongOnlyStatus::NotSymmetric);
        frontier_.asymmetric = {i, j};
        return false;
      }
      upper = lower = upper + (lower - upper) / 2;
    }
  }
  return true;
}

// Above the window's range a factorisation in double decides first: it is a fraction of the
// 80-bit one's time, and only a matrix it refuses (singular to double precision, or
// outside its range) is factored again in extended precision before it is refused.
bool LongOnlySolver::CheckPositiveDefinite() {
  if (n_ > kExtendedCheckLimit) {
    const Eigen::MatrixXd sigma =
        Eigen::Map<const Eigen::Matrix<Extended, Eigen::Dynamic, Eigen::Dynamic>>(cov_.data(), n_,
                                                                                  n_)
            .cast<double>();
    const Eigen::LLT<Eigen::MatrixXd> cholesky(sigma);
    if (cholesky.info() == Eigen::Success && cholesky.matrixLLT().diagonal().allFinite() &&
        (cholesky.matrixLLT().diagonal().array() > 0.0).all()) {
      return true;
    }
  }
  using Matrix = Eigen::Matrix<Extended, Eigen::Dynamic, Eigen::Dynamic>;
  const Eigen::Map<const Matrix> sigma(cov_.data(), n_, n_);
  const Eigen::LLT<Matrix> cholesky(sigma);
  return cholesky.info() == Eigen::Success;
}

// ---- Branches ---------------------------------------------------------------------------

// The walks keep Sigma's elements as pairs of doubles, exact only within the double range. A
// power of four (exact, and its square root too) brings the largest variance into [1, 4);
// every covariance is then at most 4 in magnitude, and the weights do not change.
void LongOnlySolver::ScaleForWalk() {
  Extended largest = 0.0L;
  for (std::uint32_t i = 0; i < n_; ++i) largest = std::max(largest, cov_[i * n_ + i]);
  walkExponent_ = -(std::ilogb(largest) >> 1);
  walkCov_ = cov_;
  for (Extended& x : walkCov_) x = std::ldexp(x, 2 * walkExponent_);
}

LongOnlyStatus LongOnlySolver::SolveBothBranches(const std::atomic<bool>& stop) {
  LongOnlyStatus efficient = LongOnlyStatus::Solved;
  LongOnlyStatus inefficient = LongOnlyStatus::Solved;
  BothAtOnce([&] { efficient = SolveBranch(true, stop, frontier_.efficient, {}); },
             [&] { inefficient = SolveBranch(false, stop, frontier_.inefficient, {}); });
  return efficient != LongOnlyStatus::Solved ? efficient : inefficient;
}

LongOnlyStatus LongOnlySolver::SolveBranch(bool efficient, const std::atomic<bool>& stop,
                                           std::vector<CornerPortfolio>& corners,
                                           const CornerTest& enough) const {
  std::vector<Extended> slopes = returns_;
  if (!efficient) {
    for (Extended& s : slopes) s = -s;
  }
  const Extended top = *std::max_element(slopes.begin(), slopes.end());
  std::vector<std::uint32_t> tied;
  for (std::uint32_t i = 0; i < n_; ++i) {
    if (slopes[i] == top) tied.push_back(i);
  }
  std::vector<std::uint32_t> start;
  const LongOnlyStatus started = TiedStart(tied, stop, start);
  if (started != LongOnlyStatus::Solved) return started;

  TCriticalLine line(n_, slopes, walkCov_);
  const LineStatus ran = line.Run(start, stop, enough);
  if (ran == LineStatus::Enough) {
    corners = line.TakeCorners();
    // The last corner may yet lack events at its lambda: only the final ones are kept.
    corners.pop_back();
  } else {
    const LongOnlyStatus status = FromLine(ran);
    if (status != LongOnlyStatus::Solved) return status;
    corners = line.TakeCorners();
  }
  for (CornerPortfolio& corner : corners) {
    // The walk's Sigma is scale^2 times the problem's: its lambda is scale^2 times as large and
    // its risk scale times.
    corner.lambda = std::ldexp(corner.lambda, -2 * walkExponent_);
    corner.risk = std::ldexp(corner.risk, -walkExponent_);
    FinishCorner(corner);
  }
  return LongOnlyStatus::Solved;
}

// The branch starts from the least-variance long-only portfolio of the securities tied at the
// top. That is itself the end (lambda = 0) of a critical line over the tied block alone, with
// made-up distinct slopes so that its own start is a single security.
LongOnlyStatus LongOnlySolver::TiedStart(const std::vector<std::uint32_t>& tied,
                                         const std::atomic<bool>& stop,
                                         std::vector<std::uint32_t>& start) const {
  const std::uint32_t m = static_cast<std::uint32_t>(tied.size());
  if (m == 1) {
    start = tied;
    return LongOnlyStatus::Solved;
  }
  std::vector<Extended> block(static_cast<std::size_t>(m) * m);
  std::vector<Extended> slopes(m);
  for (std::uint32_t r = 0; r < m; ++r) {
    slopes[r] = static_cast<Extended>(r);
    for (std::uint32_t c = 0; c < m; ++c) block[r * m + c] = walkCov_[tied[r] * n_ + tied[c]];
  }
  TCriticalLine line(m, slopes, block);
  const LongOnlyStatus status = FromLine(line.Run({m - 1}, stop));
  if (status != LongOnlyStatus::Solved) return status;
  const std::vector<Extended>& weights = line.Corners().back().weights;
  start.clear();
  for (std::uint32_t r = 0; r < m; ++r) {
    if (weights[r] > 0.0L) start.push_back(tied[r]);
  }
  return LongOnlyStatus::Solved;
}

// The corner's return (its risk comes from the walk). A corner whose held securities share one
// return has exactly that return; this makes the ends of the branches exactly min mu and max mu.
void LongOnlySolver::FinishCorner(CornerPortfolio& corner) const {
  Extended ret = 0.0L;
  Extended excess = 0.0L;
  bool shared = true;
  Extended heldReturn = 0.0L;
  bool any = false;
  for (std::uint32_t i = 0; i < n_; ++i) {
    if (corner.weights[i] == 0.0L) continue;
    ret += returns_[i] * corner.weights[i];
    excess += (returns_[i] - frontier_.minReturn) * corner.weights[i];
    if (any && returns_[i] != heldReturn) shared = false;
    heldReturn = returns_[i];
    any = true;
  }
  corner.ret = shared ? heldReturn : ret;
  corner.excess = shared ? heldReturn - frontier_.minReturn : excess;
}

Extended LongOnlySolver::Variance(const std::vector<Extended>& weights) const {
  std::vector<std::uint32_t> held;
  for (std::uint32_t i = 0; i < n_; ++i) {
    if (weights[i] != 0.0L) held.push_back(i);
  }
  Extended variance = 0.0L;
  for (const std::uint32_t r : held) {
    const Extended* const row = cov_.data() + static_cast<std::size_t>(r) * n_;
    Extended sum = 0.0L;
    for (const std::uint32_t c : held) sum += row[c] * weights[c];
    variance += weights[r] * sum;
  }
  return std::max(variance, 0.0L);
}

// ---- One target -------------------------------------------------------------------------

LongOnlyPortfolio LongOnlySolver::PortfolioAt(Extended target) const {
  return PortfolioOf(frontier_, target);
}

LongOnlyPortfolio LongOnlySolver::PortfolioOf(const LongOnlyFrontier& frontier,
                                              Extended target) const {
  LongOnlyPortfolio result;
  result.status = frontier.status;
  result.asymmetric = frontier.asymmetric;
  result.minReturn = frontier.minReturn;
  result.maxReturn = frontier.maxReturn;
  if (frontier.status != LongOnlyStatus::Solved) return result;
  if (!(target >= frontier.minReturn && target <= frontier.maxReturn)) {
    result.status = LongOnlyStatus::TargetOutOfRange;
    return result;
  }

  result.weights = WeightsAt(frontier, target);
  result.status = LongOnlyStatus::Solved;
  Guard(target, result);
  if (result.status != LongOnlyStatus::Solved) return result;
  Extended ret = 0.0L;
  for (std::uint32_t i = 0; i < n_; ++i) ret += returns_[i] * result.weights[i];
  result.ret = ret;
  result.risk = std::sqrt(Variance(result.weights));
  return result;
}

// The corner at the target, or the interpolation between the two corners around it.
std::vector<Extended> LongOnlySolver::WeightsAt(const LongOnlyFrontier& frontier,
                                                Extended target) const {
  const std::vector<const CornerPortfolio*> corners = frontier.ByReturn();
  // The ends are min mu and max mu exactly and the returns increase strictly, so some corner
  // or pair of corners holds every target in range. Measured from min mu, so that the share
  // between two corners keeps its digits where returns differ far less than their size.
  const Extended excess = target - frontier.minReturn;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const CornerPortfolio& low = *corners[i];
    if (low.ret == target || low.excess == excess) return low.weights;
    if (i + 1 < corners.size() && low.excess < excess && excess < corners[i + 1]->excess) {
      const CornerPortfolio& high = *corners[i + 1];
      return Interpolate(low.weights, high.weights,
                         (excess - low.excess) / (high.excess - low.excess));
    }
  }
  return corners.back()->weights;
}

// The answer keeps its word or is not given: checked, re-solved on its face when it misses,
// refused when that does not mend it.
void LongOnlySolver::Guard(Extended target, LongOnlyPortfolio& result) const {
  const std::vector<Extended> lower(n_, 0.0L);
  const std::vector<Extended> upper(n_, 1.0L);
  result.check = CheckBoundedAnswer(result.weights, cov_, returns_, target, lower, upper);
  if (result.check.Met()) return;
  result.missed = result.check;
  std::vector<std::uint32_t> held;
  for (std::uint32_t i = 0; i < n_; ++i) {
    if (result.weights[i] > 0.0L) held.push_back(i);
  }
  std::vector<Extended> weights = result.weights;
  if (RefineOnFace(weights, cov_, returns_, target, held)) {
    const TBoundedCheck check = CheckBoundedAnswer(weights, cov_, returns_, target, lower, upper);
    if (check.Met()) {
      result.weights = std::move(weights);
      result.check = check;
      result.refined = true;
      return;
    }
  }
  result.status = LongOnlyStatus::ConstraintsMissed;
  result.weights.clear();
}

LongOnlyPortfolio SolveLongOnly(std::uint32_t n, std::vector<Extended> returns,
                                std::vector<Extended> covariance, Extended target,
                                const std::atomic<bool>& stop) {
  LongOnlySolver solver(n, std::move(returns), std::move(covariance));
  return solver.SolveAt(target, stop);
}

}  // namespace kelvora
