#pragma once

// The numbers behind the analysis window's views «Состав по границе» and «Вклад в риск», for
// both answers of one run: the weights along the frontier (exact: linear in the return without
// bounds, linear between corners without short sales), sampled for drawing, and the risk
// contributions of the portfolio at the target. Computed off the main thread; no Qt here.

#include <atomic>
#include <string>
#include <vector>

#include "app/analysis/AnalysisData.h"
#include "calc/FrontierComposition.h"
#include "calc/RiskContributions.h"

namespace kelvora {

// Evenly spaced returns drawn along the frontier, besides the corners.
inline constexpr int kCompositionSamples = 161;

struct AnswerViews {
  // Whether the answer has a composition (a frontier), and whether it has a portfolio at the
  // target with contributions.
  bool hasComposition = false;
  bool hasContributions = false;
  // By increasing return: the corners and the evenly spaced returns.
  std::vector<CompositionPoint> points;
  // The returns of the corner portfolios (none without bounds).
  std::vector<Extended> cornerReturns;
  std::vector<Extended> weights;  // at the target
  RiskContributions contributions;
};

struct AnalysisViewsData {
  int count = 0;
  std::vector<std::string> labels;  // one per security: its name or number
  Extended target = 0.0L;
  AnswerViews unconstrained;
  AnswerViews longOnly;
};

// Expects: a completed run's data (the long-only corners as the window got them). Returns
// both answers' views; an answer without a frontier or without a portfolio at the target
// leaves its flags false. A stop request ends it early with what it has (flags false).
AnalysisViewsData ComputeAnalysisViews(const AnalysisData& data, const std::atomic<bool>& stop);

}  // namespace kelvora
