/*
 * Builds and evaluates portfolio weights as a function of the target return. The weights come
 * either as one line a + b·E from closed-form sums or as straight segments between corner
 * portfolios. LineComposition and CornerComposition validate their input and wrap one
 * FrontierComposition in a CompositionResult; rejected input leaves the default InvalidSize and no
 * composition. WeightsAt clamps the return to the stored range, then evaluates the line, or finds
 * the bracketing corners by binary search and interpolates between them. SampleComposition sweeps
 * evenly spaced returns from min to max, merges in each corner as the sweep passes it, and polls
 * the stop flag before each point.
 */
#include "calc/FrontierComposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvora {

namespace {

// Accepts only a non-empty list whose first corner has weights, where every corner has the same
// weight count and a finite return, and returns rise strictly, so an equal pair fails the < test;
// WeightsAt's lower_bound and its read of above - 1 rely on this order.
bool CornersInOrder(const std::vector<CompositionCorner>& corners) {
  if (corners.empty() || corners.front().weights.empty()) return false;
  const std::size_t n = corners.front().weights.size();
  for (std::size_t k = 0; k < corners.size(); ++k) {
    if (corners[k].weights.size() != n || !std::isfinite(corners[k].ret)) return false;
    if (k > 0 && !(corners[k - 1].ret < corners[k].ret)) return false;
  }
  return true;
}

// (1 - t) x + t y: exactly x at t = 0 and exactly y at t = 1.
std::vector<Extended> Between(const std::vector<Extended>& x, const std::vector<Extended>& y,
                              Extended t) {
  std::vector<Extended> w(x.size());
  // The two vectors must be the same size; with t = 0.25, x = 0.4 and y = 0.8 the weight is
  // 0.75·0.4 + 0.25·0.8 = 0.5.
  for (std::size_t i = 0; i < x.size(); ++i) w[i] = (1.0L - t) * x[i] + t * y[i];
  return w;
}

}  // namespace

FrontierComposition::FrontierComposition(std::vector<Extended> a, std::vector<Extended> b,
                                         Extended minReturn, Extended maxReturn)
    : a_(std::move(a)), b_(std::move(b)), min_(minReturn), max_(maxReturn) {}

// corners_ is declared before min_ and max_, so it is initialised first and front and back read
// the moved-in vector; the list must be non-empty, which CornerComposition checks before
// constructing.
FrontierComposition::FrontierComposition(std::vector<CompositionCorner> corners)
    : corners_(std::move(corners)), min_(corners_.front().ret), max_(corners_.back().ret) {}

std::uint32_t FrontierComposition::Count() const {
  // The line has no corners, so its security count comes from a_; a corner composition takes it
  // from the first corner's weights.
  return static_cast<std::uint32_t>(corners_.empty() ? a_.size() : corners_.front().weights.size());
}

std::vector<Extended> FrontierComposition::WeightsAt(Extended ret) const {
  // Clamping keeps the search inside the list: ret <= max_ equals the last corner's return, so
  // above never reaches end, and ret >= min_ makes above the first corner only when ret equals its
  // return, which returns before above - 1 is read.
  ret = std::clamp(ret, min_, max_);
  if (corners_.empty()) {
    std::vector<Extended> w(a_.size());
    // For example a_[i] = 0.2 and b_[i] = 5 give 0.2 + 5·0.1 = 0.7 at a return of 0.1.
    for (std::size_t i = 0; i < a_.size(); ++i) w[i] = a_[i] + b_[i] * ret;
    return w;
  }
  // The first corner at or above ret; the one before it ends the segment from below.
  const auto above =
      std::lower_bound(corners_.begin(), corners_.end(), ret,
                       [](const CompositionCorner& c, Extended e) { return c.ret < e; });
  if (above->ret == ret) return above->weights;
  const CompositionCorner& below = *(above - 1);
  // t runs from 0 at below to 1 at above; for corners at returns 0.05 and 0.09, a return of 0.06
  // gives t = 0.01 / 0.04 = 0.25.
  return Between(below.weights, above->weights, (ret - below.ret) / (above->ret - below.ret));
}

CompositionResult LineComposition(const ClosedFormSums& sums, const Extended* invOnes,
                                  const Extended* invReturns, std::uint32_t count,
                                  Extended minReturn, Extended maxReturn) {
  CompositionResult result;
  // A zero count, or a range that is reversed or holds NaN, keeps the default InvalidSize status
  // with no composition.
  if (count == 0 || !(minReturn <= maxReturn)) return result;
  // D must be strictly positive and finite; the negated comparison also rejects NaN.
  const Extended d = sums.A * sums.C - sums.B2 * sums.B2;
  if (!(d > 0.0L) || !std::isfinite(d)) {
    result.status = CompositionStatus::NoFrontier;
    return result;
  }
  std::vector<Extended> a(count);
  std::vector<Extended> b(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    a[i] = (sums.C * invOnes[i] - sums.B2 * invReturns[i]) / d;
    b[i] = (sums.A * invReturns[i] - sums.B1 * invOnes[i]) / d;
    // One non-finite coefficient makes the whole result NoFrontier rather than a partial line.
    if (!std::isfinite(a[i]) || !std::isfinite(b[i])) {
      result.status = CompositionStatus::NoFrontier;
      return result;
    }
  }
  result.status = CompositionStatus::Solved;
  // The coefficient vectors are moved into the single composition, so a and b must not be read
  // after this.
  result.composition.emplace_back(std::move(a), std::move(b), minReturn, maxReturn);
  return result;
}

CompositionResult CornerComposition(std::vector<CompositionCorner> corners) {
  CompositionResult result;
  // A rejected corner list keeps the default InvalidSize status and an empty composition.
  if (!CornersInOrder(corners)) return result;
  result.status = CompositionStatus::Solved;
  result.composition.emplace_back(std::move(corners));
  return result;
}

CompositionSample SampleComposition(const FrontierComposition& composition, int points,
                                    const std::atomic<bool>& stop) {
  CompositionSample sample;
  // At least the two ends are sampled, so the divisor points - 1 below is never zero.
  points = std::max(points, 2);
  const std::vector<CompositionCorner>& corners = composition.Corners();
  const Extended lo = composition.MinReturn();
  const Extended span = composition.MaxReturn() - lo;
  std::size_t nextCorner = 0;
  for (int k = 0; k < points; ++k) {
    // A stop returns status Stopped and drops every point gathered so far.
    if (stop.load(std::memory_order_relaxed)) return {CompositionStatus::Stopped, {}};
    // The last point takes MaxReturn itself, so rounding in lo + span·k/(points-1) cannot fall
    // just short of the top; with lo 0.02, max 0.10 and 5 points the returns are 0.02, 0.04, 0.06,
    // 0.08, 0.10.
    const Extended ret = k == points - 1 ? composition.MaxReturn()
                                         : lo + span * static_cast<Extended>(k) / (points - 1);
    // nextCorner persists across points, so each corner is emitted once, just before the first
    // sampled return at or above it. For the line, Corners() is empty and this loop adds nothing.
    for (; nextCorner < corners.size() && corners[nextCorner].ret <= ret; ++nextCorner) {
      const CompositionCorner& c = corners[nextCorner];
      sample.points.push_back({c.ret, true, c.weights});
    }
    // A sampled return equal to the corner just emitted is not added twice; the corner entry
    // stands for it.
    if (!sample.points.empty() && sample.points.back().corner && sample.points.back().ret == ret)
      continue;
    sample.points.push_back({ret, false, composition.WeightsAt(ret)});
  }
  return sample;
}

}  // namespace kelvora
