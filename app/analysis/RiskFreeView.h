#pragma once

// What the analysis window shows for a risk-free rate and the target's meaning, computed
// without any widget: the tangency portfolios (unconstrained, long-only and under the
// problem's weight limits) with their
// capital market lines, and the portfolios the target stands for when it is read as a risk,
// as the largest Sharpe ratio or as the least risk. Riskless securities (zero variance and
// covariances) are recognised: their return is the rate when none is typed.

#include <optional>
#include <string>
#include <vector>

#include "app/analysis/AnalysisData.h"
#include "calc/EfficientFrontier.h"

namespace kelvora {

// What the run's target means in the analysis window.
enum class TargetMeaning { Return, Risk, MaxSharpe, MinRisk };

struct RiskFreeView {
  // The rate in force: typed, or the riskless securities' return.
  std::optional<Extended> rate;
  // Sentences for the line under the chart: the riskless securities, the tangency portfolios
  // and their Sharpe ratios, or why there is none.
  std::string note;
  std::optional<LongOnlyCornerPoint> tangency;
  std::optional<LongOnlyCornerPoint> longOnlyTangency;
  // Under the problem's weight limits, when the run has their answer.
  std::optional<LongOnlyCornerPoint> constrainedTangency;
  // The portfolios the target stands for, unless it means a return (the run's own answers).
  std::optional<LongOnlyCornerPoint> target;
  std::optional<LongOnlyCornerPoint> longOnlyTarget;
  // The efficient branch of the risky securities alone, when the run drew no frontier because
  // of riskless securities.
  std::vector<FrontierPoint> riskyFrontier;
};

RiskFreeView BuildRiskFreeView(const AnalysisData& data, std::optional<Extended> rate,
                               TargetMeaning meaning);

// The capital market line from (0, rate) through the tangency point, out to `maxRisk` or
// up to `maxReturn`, whichever it meets first (never short of the tangency point), so that it
// stays within what the chart shows.
std::vector<FrontierPoint> CapitalMarketLine(Extended rate, const FrontierPoint& tangency,
                                             Extended maxRisk, Extended maxReturn);

}  // namespace kelvora
