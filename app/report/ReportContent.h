#pragma once

// The report of one problem and its answers as plain content: a title, a few lines under it
// and sections of paragraphs, tables and named figures, every number already written with
// the program's decimal separator. No Qt here: the document, its HTML and PDF are made from
// this in ReportDocument.

#include <optional>
#include <string>
#include <vector>

#include "app/analysis/AnalysisData.h"
#include "app/analysis/AnalysisViews.h"

namespace kelvora {

// The figures a report can show, drawn by the window's own views.
enum class ReportFigure { Frontier, Composition, Contributions };

// The first column of each row names it (a security, a portfolio); the rest are numbers.
struct ReportTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

struct ReportSection {
  std::string title;
  std::vector<std::string> paragraphs;
  std::vector<ReportTable> tables;
  std::vector<ReportFigure> figures;
};

struct ReportContent {
  std::string title;
  std::vector<std::string> lines;
  std::vector<ReportSection> sections;
};

// The answer under the problem's limits, when it has any: the portfolio at the target, or
// why there is none.
struct ReportConstrained {
  std::optional<LongOnlyCornerPoint> portfolio;
  std::string note;
};

struct ReportInput {
  // A completed run with its long-only answer filled in (AddLongOnlyAnswer).
  AnalysisData analysis;
  // The risk contributions and composition of both answers, when they could be computed.
  std::optional<AnalysisViewsData> views;
  std::optional<ReportConstrained> constrained;
  // Where the problem came from (a file's name), the time of the report, the version.
  std::string source;
  std::string date;
  std::string version;
};

// Up to this many securities the covariance matrix itself is shown; above it the
// volatilities and the correlations, which read at a glance.
inline constexpr int kReportCovarianceUpTo = 12;
// Up to this many securities the correlations are shown as a matrix; a larger one would not
// fit a page's width.
inline constexpr int kReportCorrelationsUpTo = 16;

// Expects: input.analysis of a run (its result may be a failure, which the report states).
// Returns: the report's content; numbers with `separator`.
ReportContent BuildReportContent(const ReportInput& input, char separator);

}  // namespace kelvora
