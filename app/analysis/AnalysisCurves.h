#pragma once

// The curves and points of the analysis chart, computed without any widget so that tests can
// hold them against the formulas: the unconstrained frontier (both branches), its vertex, the
// securities, the run's portfolio, the long-only frontier through its corners and the
// long-only portfolio at the target, and the same two under the problem's weight limits.

#include <optional>
#include <string>
#include <vector>

#include "app/analysis/AnalysisData.h"
#include "calc/EfficientFrontier.h"

namespace kelvora {

struct LabelledPoint {
  FrontierPoint point;
  std::string label;
};

struct AnalysisCurves {
  std::vector<FrontierPoint> efficient;
  std::vector<FrontierPoint> inefficient;
  std::optional<FrontierPoint> minVariance;
  std::vector<LabelledPoint> securities;
  std::optional<FrontierPoint> run;
  std::vector<FrontierPoint> longOnly;
  std::optional<FrontierPoint> longOnlyTarget;
  std::vector<FrontierPoint> constrained;
  std::optional<FrontierPoint> constrainedTarget;
  std::string guidance;
};

// Points per branch of the unconstrained frontier and per segment of the long-only one.
inline constexpr int kFrontierPoints = 600;
inline constexpr int kSegmentPoints = 24;

// Returns every curve the data allows; the unconstrained frontier needs a solved run with
// A > 0 and A*C - B^2 > 0. Branches reach past the furthest security or target by a tenth
// of the returns' span.
AnalysisCurves BuildAnalysisCurves(const AnalysisData& data);

// The variance w'Vw of a portfolio.
Extended PortfolioVariance(const AnalysisData& data, const std::vector<Extended>& weights);

}  // namespace kelvora
