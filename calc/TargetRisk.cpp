/*
 * Computes the frontier portfolio of a given risk S in two ways: in closed form from a basis's
 * sums, or on a constrained efficient branch by finding the corner segment that brackets S and
 * solving that segment's variance quadratic. Both paths first compare S with the minimum risk, and
 * a risk within kRiskAtMinimumSlack of it counts as the minimum itself. The branch path works from
 * exact variances recomputed by PortfolioVariance. It uses the stored corner risks only to pick a
 * starting segment, which BracketingSegment then corrects.
 */
#include "calc/TargetRisk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kelvora {

namespace {

// Risk is recomputed from the corner's weights, and the variance is clamped at 0 first so that a
// tiny negative value from rounding gives risk 0 rather than NaN.
RiskFreePortfolio CornerAnswer(const EfficientBranch& branch, std::size_t k) {
  RiskFreePortfolio result;
  result.weights.assign(branch.corners[k].weights.begin(), branch.corners[k].weights.end());
  result.ret = branch.corners[k].ret;
  result.risk = std::sqrt(std::fmax(PortfolioVariance(branch, result.weights), 0.0L));
  result.status = RiskFreeStatus::Solved;
  return result;
}

// The segment whose exact variances at its ends bracket `variance`, starting from the one the
// stored risks point to and moving at most across the corners rounding put out of order.
std::size_t BracketingSegment(const EfficientBranch& branch, Extended risk, Extended variance) {
  const std::vector<BranchCorner>& corners = branch.corners;
  // Finds the first corner after corner 0 whose stored risk exceeds `risk`, and steps back one.
  // Example: stored risks 0.1, 0.2, 0.3 and risk 0.25 give above = index 2, so k = 1.
  const auto above = std::upper_bound(
      corners.begin() + 1, corners.end(), risk,
      [](Extended value, const BranchCorner& corner) { return value < corner.risk; });
  std::size_t k = static_cast<std::size_t>(above - corners.begin()) - 1;
  // When `risk` exceeds every stored risk, above is end() and k would name the last corner, so k
  // is clamped to the last segment. The branch needs at least two corners, which the caller
  // guarantees.
  k = std::min(k, corners.size() - 2);
  // The walks below move k up while the next corner's exact variance is still at or below the
  // target, then down while corner k's exceeds it, so the exact variances at k and k + 1 bracket
  // the target.
  const std::size_t last = corners.size() - 2;
  while (k < last && PortfolioVariance(branch, corners[k + 1].weights) <= variance) ++k;
  while (k > 0 && PortfolioVariance(branch, corners[k].weights) > variance) --k;
  return k;
}

// The t in [0, end] where p + 2qt + st^2 reaches `variance`, the larger root, written so that
// neither form cancels.
Extended RootOnSegment(const SegmentQuadratic& quadratic, Extended variance, Extended end) {
  // The equation s t^2 + 2 q t - rise = 0 has the larger root (root - q) / s. For q >= 0 that form
  // subtracts nearly equal numbers, so it is rewritten as rise / (q + root). Example: p 1, q 0, s
  // 1, variance 4 gives rise 3, root sqrt 3, t = sqrt 3, and 1 + 3 = 4.
  const Extended rise = variance - quadratic.p;
  const Extended root = std::sqrt(std::fmax(quadratic.q * quadratic.q + quadratic.s * rise, 0.0L));
  Extended t = 0.0L;
  if (quadratic.q >= 0.0L) {
    const Extended denominator = quadratic.q + root;
    // The denominator is 0 only when q and root are both 0; t then stays at the segment's start.
    t = denominator > 0.0L ? rise / denominator : 0.0L;
  } else if (quadratic.s > 0.0L) {
    t = (root - quadratic.q) / quadratic.s;
  }
  // When q < 0 and s <= 0, t stays 0. The clamp keeps t within the segment, or within [0,
  // infinity) along a tail.
  return std::clamp(t, 0.0L, end);
}

}  // namespace

RiskFreePortfolio TargetRiskOfBasis(const FrontierBasis& basis, Extended risk) {
  RiskFreePortfolio result;
  if (!basis.Exists()) {
    result.status = RiskFreeStatus::NoFrontier;
    return result;
  }
  const ClosedFormSums& s = basis.sums;
  // The minimum risk, 1 / sqrt(A), which is also the limit reported on refusal.
  const Extended minimum = 1.0L / std::sqrt(s.A);
  // A S^2 - 1: how far the variance asked for lies above the minimum, in units of it.
  const Extended above = s.A * risk * risk - 1.0L;
  // Negated comparisons, so a NaN risk fails both tests and is refused too.
  if (!(risk >= 0.0L) || !(above >= -kRiskAtMinimumSlack)) {
    result.status = RiskFreeStatus::RiskBelowMinimum;
    result.limit = minimum;
    return result;
  }
  const Extended e0 = s.B2 / s.A;
  const Extended d = basis.D();
  // At the vertex c is 0, and the weights reduce to V^-1 1 / A, the minimum-variance portfolio.
  const bool vertex = basis.equalReturns || !(above > kRiskAtMinimumSlack) || !(d > 0.0L);
  // Example: A 4, S 1 gives above 3. With D 3, c = 1 and the return is E0 + sqrt(9) / 4 = E0 +
  // 0.75.
  const Extended c = vertex ? 0.0L : std::sqrt(above / d);
  const std::size_t n = basis.invOnes.size();
  result.weights.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Extended g = basis.invOnes[i];
    result.weights[i] = g / s.A + c * (basis.invReturns[i] - e0 * g);
  }
  result.ret = vertex ? e0 : e0 + std::sqrt(d * above) / s.A;
  // At the vertex the risk reported is the minimum, not S: with equal returns, any S from the
  // minimum up gets the minimum-variance portfolio.
  result.risk = vertex ? minimum : risk;
  result.status = RiskFreeStatus::Solved;
  return result;
}

RiskFreePortfolio TargetRiskOnBranch(const EfficientBranch& branch, Extended risk,
                                     const std::atomic<bool>& stop) {
  RiskFreePortfolio result;
  const std::vector<BranchCorner>& corners = branch.corners;
  if (corners.empty()) {
    result.status = RiskFreeStatus::NoFrontier;
    return result;
  }
  // Checked once, before any variance is computed; the result is returned unfilled.
  if (stop.load(std::memory_order_relaxed)) return result;
  // The minimum risk is taken from the exact variance of the first corner, the minimum-variance
  // corner.
  const Extended minimum =
      std::sqrt(std::fmax(PortfolioVariance(branch, corners.front().weights), 0.0L));
  if (!(risk >= minimum * (1.0L - kRiskAtMinimumSlack))) {
    result.status = RiskFreeStatus::RiskBelowMinimum;
    result.limit = minimum;
    return result;
  }
  if (risk <= minimum * (1.0L + kRiskAtMinimumSlack) || corners.size() == 1)
    return CornerAnswer(branch, 0);
  const Extended variance = risk * risk;
  // The target lies beyond the last corner. A bounded branch answers with its top corner; an
  // unbounded one moves along the tail, whose parameter t is the return gained beyond the last
  // corner.
  if (PortfolioVariance(branch, corners.back().weights) <= variance) {
    if (!branch.Unbounded()) return CornerAnswer(branch, corners.size() - 1);
    // Along the tail the variance grows without end: some return beyond reaches S.
    const Extended t =
        RootOnSegment(TailVariance(branch), variance, std::numeric_limits<Extended>::infinity());
    result.weights = TailWeights(branch, t);
    result.ret = corners.back().ret + t;
    result.risk = std::sqrt(std::fmax(PortfolioVariance(branch, result.weights), 0.0L));
    result.status = RiskFreeStatus::Solved;
    return result;
  }
  const std::size_t k = BracketingSegment(branch, risk, variance);
  const Extended t = RootOnSegment(SegmentVariance(branch, k), variance, 1.0L);
  result.weights = SegmentWeights(branch, k, t);
  const Extended lower = corners[k].ret;
  const Extended upper = corners[k + 1].ret;
  // Interpolates from the nearer end, so t = 1 gives the upper corner's return exactly and t = 0
  // the lower one's.
  result.ret = t <= 0.5L ? lower + t * (upper - lower) : upper - (1.0L - t) * (upper - lower);
  result.risk = std::sqrt(std::fmax(PortfolioVariance(branch, result.weights), 0.0L));
  result.status = RiskFreeStatus::Solved;
  return result;
}

}  // namespace kelvora
