#pragma once

// A problem solved for its report, as the window's run and analysis solve it: the covariance
// findings, the closed form at the target, the long-only answer, both answers' views and, when
// the problem has weight limits, the answer under them. No Qt here.

#include "app/report/ReportContent.h"
#include "problem/Problem.h"
#include "problem/ProblemValues.h"

namespace kelvora {

// Expects: a problem whose numbers use `separator` (as the window shows them), read by `rule`.
// Returns: everything the report shows but its source, date and version; a run that finds no
// portfolio is part of it (the report states why).
// Fails: EProblemValueError naming the first number (the target included) that does not read.
ReportInput SolveReportProblem(const Problem& problem, char separator, TNumberRule rule);

}  // namespace kelvora
