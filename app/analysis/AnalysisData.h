#pragma once

// What the analysis window shows of one completed run: the problem's numbers, the run's
// closed-form result, the long-only frontier through its corner portfolios, the frontier under
// the problem's weight limits and the findings of the covariance diagnosis. Plain data, filled by
// the main window after a run.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/WeightLimits.h"
#include "platform/Extended.h"

namespace kelvora {

class ConstrainedSolver;

struct LongOnlyCornerPoint {
  Extended ret = 0.0L;
  Extended risk = 0.0L;
  std::vector<Extended> weights;
};

struct AnalysisData {
  int count = 0;
  // Empty, or one per security.
  std::vector<std::string> names;
  std::vector<Extended> returns;
  // V[i][j] at i * count + j.
  std::vector<Extended> cov;
  Extended target = 0.0L;
  std::string targetText;
  ClosedFormResult run;
  // The corner portfolios of both long-only branches, ordered by return; empty when the
  // long-only frontier could not be computed (longOnlyNote then says why).
  std::vector<LongOnlyCornerPoint> longOnlyCorners;
  // The long-only portfolio at the target, when the target is reachable without shorting.
  std::optional<LongOnlyCornerPoint> longOnlyAtTarget;
  std::string longOnlyNote;
  // With weight limits (limited): the corners of their frontier by return, the portfolio at
  // the target and the limits binding there, and a note (the risk there, or why there is
  // none); the groups' names name the groups' limits.
  bool limited = false;
  std::vector<std::string> groupNames;
  std::vector<LongOnlyCornerPoint> constrainedCorners;
  std::optional<LongOnlyCornerPoint> constrainedAtTarget;
  std::vector<LimitRef> constrainedBinding;
  std::string constrainedNote;
  // The solved frontier under the limits, for the tangency portfolio under them; shared, as it
  // never changes once solved.
  std::shared_ptr<const ConstrainedSolver> constrainedSolver;
  // The covariance diagnosis, one finding a line.
  std::vector<std::string> findings;
  // The problem file's risk-free rate as the window shows numbers; empty when it gives none.
  std::string riskFree;
  // The problem's prices and lot sizes as the window shows numbers; each empty, or one per
  // security (an empty text: not given).
  std::vector<std::string> prices;
  std::vector<std::string> lots;

  Extended V(int i, int j) const {
    return cov[static_cast<std::size_t>(i) * static_cast<std::size_t>(count) +
               static_cast<std::size_t>(j)];
  }
  // The name of security k (from 1), or its number.
  std::string SecurityLabel(int k) const;
};

}  // namespace kelvora
