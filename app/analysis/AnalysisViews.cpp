#include "app/analysis/AnalysisViews.h"

#include <algorithm>

#include "app/analysis/AnalysisClosedForm.h"

namespace kelvora {

namespace {

// The unconstrained line needs V^-1 1 and V^-1 m, which the run's result does not keep: the
// closed form solved again on the same numbers gives them, with the very same sums.
CompositionResult UnconstrainedLine(const AnalysisData& data, Extended lo, Extended hi,
                                    const std::atomic<bool>& stop) {
  const auto n = static_cast<std::uint32_t>(data.count);
  ClosedFormBuffers buffers(n);
  const ClosedFormResult r = SolveAnalysisClosedForm(data, buffers, stop);
  const ClosedFormStorage s = buffers.Storage();
  // Without weights, or refused as too near singular, there is no line to follow.
  if (!r.HasWeights()) return {};
  return LineComposition(r.sums, s.invOnes, s.invReturns, n, lo, hi);
}

void Sample(const CompositionResult& composition, const std::atomic<bool>& stop,
            AnswerViews& views) {
  if (composition.status != CompositionStatus::Solved) return;
  CompositionSample sample =
      SampleComposition(composition.composition.front(), kCompositionSamples, stop);
  if (sample.status != CompositionStatus::Solved) return;
  views.points = std::move(sample.points);
  for (const CompositionCorner& c : composition.composition.front().Corners())
    views.cornerReturns.push_back(c.ret);
  views.hasComposition = true;
}

void Contribute(const AnalysisData& data, std::vector<Extended> weights,
                const std::atomic<bool>& stop, AnswerViews& views) {
  if (weights.size() != static_cast<std::size_t>(data.count)) return;
  views.contributions = ComputeRiskContributions(
      weights, RowMajorCovariance(data.cov, static_cast<std::uint32_t>(data.count)), stop);
  views.weights = std::move(weights);
  views.hasContributions = views.contributions.status == RiskContributionsStatus::Solved;
}

}  // namespace

AnalysisViewsData ComputeAnalysisViews(const AnalysisData& data, const std::atomic<bool>& stop) {
  AnalysisViewsData views;
  views.count = data.count;
  views.target = data.target;
  for (int k = 1; k <= data.count; ++k) views.labels.push_back(data.SecurityLabel(k));
  if (data.count <= 0 || data.returns.size() != static_cast<std::size_t>(data.count)) return views;

  // The line is drawn over the returns of the securities and the target, wherever it is.
  const auto [lo, hi] = std::minmax_element(data.returns.begin(), data.returns.end());
  Sample(UnconstrainedLine(data, std::min(*lo, data.target), std::max(*hi, data.target), stop),
         stop, views.unconstrained);
  if (data.run.HasWeights()) Contribute(data, data.run.weights, stop, views.unconstrained);

  std::vector<CompositionCorner> corners;
  for (const LongOnlyCornerPoint& c : data.longOnlyCorners) corners.push_back({c.ret, c.weights});
  Sample(CornerComposition(std::move(corners)), stop, views.longOnly);
  if (data.longOnlyAtTarget) Contribute(data, data.longOnlyAtTarget->weights, stop, views.longOnly);
  return views;
}

}  // namespace kelvora
