/*
 * Turns AnalysisData into chart curves. Each security becomes a point at its return and the root
 * of its variance. The long-only and limited frontiers are drawn through their corners with exact
 * risk on each segment. The curves also include the run's point and the unconstrained frontier's
 * vertex and two branches.
 */
#include "app/analysis/AnalysisCurves.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

std::string AnalysisData::SecurityLabel(int k) const {
  const auto index = static_cast<std::size_t>(k - 1);
  // Falls back to the number when names is too short or the name is empty: with no names, security
  // 3 is labelled "3".
  if (index < names.size() && !names[index].empty()) return names[index];
  return std::to_string(k);
}

namespace {

// x'Vy, for the three quadratic forms of a segment.
Extended Bilinear(const AnalysisData& data, const std::vector<Extended>& x,
                  const std::vector<Extended>& y) {
  Extended sum = 0.0L;
  for (int i = 0; i < data.count; ++i) {
    Extended row = 0.0L;
    // Forms (Vy)_i row by row, then takes its dot product with x; x and y must each have count
    // entries.
    for (int j = 0; j < data.count; ++j) row += data.V(i, j) * y[static_cast<std::size_t>(j)];
    sum += x[static_cast<std::size_t>(i)] * row;
  }
  return sum;
}

// Between two adjacent corners the weights are linear in the return, so the variance is a
// quadratic in the segment's parameter t: a + 2bt + ct^2 with a = w0'Vw0, b = w0'Vd, c = d'Vd.
void AppendSegment(const AnalysisData& data, const LongOnlyCornerPoint& from,
                   const LongOnlyCornerPoint& to, std::vector<FrontierPoint>& out) {
  std::vector<Extended> step(from.weights.size());
  for (std::size_t i = 0; i < step.size(); ++i) step[i] = to.weights[i] - from.weights[i];
  const Extended a = Bilinear(data, from.weights, from.weights);
  const Extended b = Bilinear(data, from.weights, step);
  const Extended c = Bilinear(data, step, step);
  // Only the interior points k = 1..23 are added, since the start is already in out. The end
  // corner is appended with its stored risk.
  for (int k = 1; k < kSegmentPoints; ++k) {
    const Extended t = static_cast<Extended>(k) / kSegmentPoints;
    const Extended variance = a + 2.0L * b * t + c * t * t;
    // fmax clamps a variance made slightly negative by rounding to zero before the root is taken.
    out.push_back({from.ret + t * (to.ret - from.ret), std::sqrt(std::fmax(variance, 0.0L))});
  }
  out.push_back({to.ret, to.risk});
}

// Between two corners the weights are linear in the return, so the risk is exact along each
// segment.
std::vector<FrontierPoint> CornerCurve(const AnalysisData& data,
                                       const std::vector<LongOnlyCornerPoint>& corners) {
  std::vector<FrontierPoint> curve;
  if (corners.empty()) return curve;
  curve.push_back({corners.front().ret, corners.front().risk});
  for (std::size_t k = 1; k < corners.size(); ++k) {
    AppendSegment(data, corners[k - 1], corners[k], curve);
  }
  return curve;
}

}  // namespace

Extended PortfolioVariance(const AnalysisData& data, const std::vector<Extended>& weights) {
  return Bilinear(data, weights, weights);
}

AnalysisCurves BuildAnalysisCurves(const AnalysisData& data) {
  AnalysisCurves curves;
  // Starting both bounds at the target keeps it inside the span even when it lies beyond every
  // security's return.
  Extended low = data.target;
  Extended high = data.target;
  for (int k = 1; k <= data.count; ++k) {
    const Extended ret = data.returns[static_cast<std::size_t>(k - 1)];
    const Extended risk = std::sqrt(std::fmax(data.V(k - 1, k - 1), 0.0L));
    curves.securities.push_back({{ret, risk}, data.SecurityLabel(k)});
    low = std::fmin(low, ret);
    high = std::fmax(high, ret);
  }
  curves.longOnly = CornerCurve(data, data.longOnlyCorners);
  if (data.longOnlyAtTarget) {
    curves.longOnlyTarget = FrontierPoint{data.longOnlyAtTarget->ret, data.longOnlyAtTarget->risk};
  }
  curves.constrained = CornerCurve(data, data.constrainedCorners);
  if (data.constrainedAtTarget) {
    curves.constrainedTarget =
        FrontierPoint{data.constrainedAtTarget->ret, data.constrainedAtTarget->risk};
  }
  if (data.run.HasWeights() && !std::isnan(data.run.risk)) {
    curves.run = FrontierPoint{data.target, data.run.risk};
  }
  const UnconstrainedFrontier frontier(data.run.sums);
  if (!data.run.HasWeights() || !frontier.Exists()) return curves;
  const Extended e0 = frontier.MinVarianceReturn();
  // Takes the larger of a tenth of the span and a tenth of |e0| plus a tiny amount, so the margin
  // stays positive. With returns 0.05..0.15 and e0 = 0.08: max(0.01, 0.008001) = 0.01.
  const Extended margin = std::fmax((high - low) / 10, std::fabs(e0) / 10 + 1e-6L);
  curves.minVariance = FrontierPoint{e0, frontier.MinVarianceRisk()};
  // Taking fmax with e0 here, and fmin below, puts each branch's end beyond the vertex by the
  // margin, even when the vertex lies outside the returns' span.
  curves.efficient = frontier.Branch(std::fmax(high, e0) + margin, kFrontierPoints);
  curves.inefficient = frontier.Branch(std::fmin(low, e0) - margin, kFrontierPoints);
  curves.guidance = FrontierGuidance(frontier, data.target, data.targetText);
  return curves;
}

}  // namespace kelvora
