#include "calc/Tangency.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kelvora {

namespace {

// Corners whose ranking ratio is this close to the best one have their segments searched
// too: the stored risks may rank near-equal corners either way.
constexpr Extended kRankSlack = 1e-9L;

Extended Ratio(Extended excess, Extended variance) {
  if (!(variance > 0.0L)) {
    return excess > 0.0L ? std::numeric_limits<Extended>::infinity() : -1.0L;
  }
  return excess / std::sqrt(variance);
}

struct SegmentPeak {
  Extended t = 0.0L;
  Extended ratio = -std::numeric_limits<Extended>::infinity();
};

// The largest Sharpe ratio on one segment, t in [0, end]: (e0 + t dE) / sqrt(p + 2qt + st^2)
// is stationary where (dE p - e0 q) + t (dE q - e0 s) = 0, once at most; the ends cover the
// rest.
SegmentPeak PeakOnSegment(const SegmentQuadratic& quadratic, Extended e0, Extended dE,
                          Extended end) {
  SegmentPeak peak;
  const auto consider = [&](Extended t) {
    const Extended ratio = Ratio(e0 + t * dE, quadratic.Variance(t));
    if (ratio > peak.ratio) peak = {t, ratio};
  };
  consider(0.0L);
  if (std::isfinite(end)) consider(end);
  const Extended denominator = dE * quadratic.q - e0 * quadratic.s;
  if (denominator != 0.0L) {
    const Extended t = (e0 * quadratic.q - dE * quadratic.p) / denominator;
    if (t > 0.0L && t < end) consider(t);
  }
  return peak;
}

// Where the tail's hyperbola has its vertex: the return of least variance along its line.
Extended TailVertex(const EfficientBranch& branch, const SegmentQuadratic& tail) {
  return branch.corners.back().ret - tail.q / tail.s;
}

// The segments (by their lower corner) next to every corner ranked near the best.
std::vector<bool> SegmentsToSearch(const EfficientBranch& branch, Extended rate) {
  const std::size_t corners = branch.corners.size();
  std::vector<Extended> ranks(corners);
  Extended best = -std::numeric_limits<Extended>::infinity();
  for (std::size_t k = 0; k < corners; ++k) {
    const BranchCorner& c = branch.corners[k];
    ranks[k] = Ratio(c.ret - rate, c.risk * c.risk);
    best = std::fmax(best, ranks[k]);
  }
  std::vector<bool> search(corners - 1, false);
  const Extended floor = std::isinf(best) ? best : best - kRankSlack * std::fabs(best);
  for (std::size_t k = 0; k < corners; ++k) {
    if (ranks[k] < floor) continue;
    if (k > 0) search[k - 1] = true;
    if (k + 1 < corners) search[k] = true;
  }
  return search;
}

}  // namespace

RiskFreePortfolio TangencyOfBasis(const FrontierBasis& basis, Extended rate) {
  RiskFreePortfolio result;
  if (!basis.Exists()) {
    result.status = RiskFreeStatus::NoFrontier;
    return result;
  }
  const ClosedFormSums& s = basis.sums;
  const Extended e0 = s.B2 / s.A;
  // 1'V^-1 (m - r 1): the weights' divisor, so that they sum to one.
  const Extended k = s.B1 - rate * s.A;
  if (!(rate < e0) || !(k > 0.0L)) {
    result.status = RiskFreeStatus::RateNotBelowMinimumVariance;
    result.limit = e0;
    return result;
  }
  const Extended d = basis.equalReturns ? 0.0L : std::fmax(basis.D(), 0.0L);
  const Extended gap = rate - e0;
  const Extended h = d / s.A + s.A * gap * gap;
  const std::size_t n = basis.invOnes.size();
  result.weights.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    result.weights[i] = (basis.invReturns[i] - rate * basis.invOnes[i]) / k;
  }
  result.ret = rate + h / k;
  result.risk = std::sqrt(h) / k;
  result.status = RiskFreeStatus::Solved;
  return result;
}

RiskFreePortfolio TangencyOnBranch(const EfficientBranch& branch, Extended rate,
                                   const std::atomic<bool>& stop) {
  RiskFreePortfolio result;
  const std::vector<BranchCorner>& corners = branch.corners;
  if (corners.empty()) {
    result.status = RiskFreeStatus::NoFrontier;
    return result;
  }
  SegmentQuadratic tail;
  if (branch.Unbounded()) {
    // The branch ends along a hyperbola, whose asymptote the frontier never rises above: from
    // a rate at or above its vertex the ratio only approaches that asymptote's slope.
    tail = TailVariance(branch);
    const Extended vertex = TailVertex(branch, tail);
    if (!(tail.s > 0.0L) || !(rate < vertex)) {
      result.status = RiskFreeStatus::RateNotBelowTailVertex;
      result.limit = vertex;
      return result;
    }
  } else if (!(rate < corners.back().ret)) {
    result.status = RiskFreeStatus::RateNotBelowMaximumReturn;
    result.limit = corners.back().ret;
    return result;
  }
  std::size_t bestSegment = 0;
  SegmentPeak best;
  if (corners.size() > 1) {
    const std::vector<bool> search = SegmentsToSearch(branch, rate);
    for (std::size_t k = 0; k < search.size(); ++k) {
      if (!search[k]) continue;
      if (stop.load(std::memory_order_relaxed)) return result;
      const Extended dE = corners[k + 1].ret - corners[k].ret;
      const SegmentPeak peak =
          PeakOnSegment(SegmentVariance(branch, k), corners[k].ret - rate, dE, 1.0L);
      if (peak.ratio > best.ratio) {
        best = peak;
        bestSegment = k;
      }
    }
  }
  SegmentPeak beyond;
  if (branch.Unbounded()) {
    beyond = PeakOnSegment(tail, corners.back().ret - rate, 1.0L,
                           std::numeric_limits<Extended>::infinity());
  }
  if (beyond.ratio > best.ratio && beyond.t > 0.0L) {
    result.weights = TailWeights(branch, beyond.t);
    result.ret = corners.back().ret + beyond.t;
  } else if (corners.size() > 1) {
    result.weights = SegmentWeights(branch, bestSegment, best.t);
    const Extended lower = corners[bestSegment].ret;
    const Extended upper = corners[bestSegment + 1].ret;
    result.ret = best.t <= 0.5L ? lower + best.t * (upper - lower)
                                : upper - (1.0L - best.t) * (upper - lower);
  } else {
    result.weights.assign(corners[0].weights.begin(), corners[0].weights.end());
    result.ret = corners[0].ret;
  }
  result.risk = std::sqrt(std::fmax(PortfolioVariance(branch, result.weights), 0.0L));
  result.status = RiskFreeStatus::Solved;
  return result;
}

}  // namespace kelvora
