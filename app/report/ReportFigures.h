#pragma once

// The report's figures drawn by the analysis window's own views, so that the report shows the
// very chart the window shows: the frontier, the composition along it and the contributions.

#include <optional>

#include "app/analysis/AnalysisData.h"
#include "app/analysis/AnalysisViews.h"
#include "app/report/ReportDocument.h"

namespace kelvora {

// Expects: a QApplication; `data` a run with its long-only answer, `views` its views when they
// were computed. Returns: the frontier always, the composition and the contributions when the
// views have them. Shows nothing on the screen.
ReportImages DrawReportFigures(const AnalysisData& data,
                               const std::optional<AnalysisViewsData>& views);

}  // namespace kelvora
