#pragma once

// Making a report whole: the problem solved, the content, the figures, the file; for
// `kelvora --report OUT FILE` (no window shown) and for the window's «Отчёт…».

#include <QString>
#include <iosfwd>

#include "app/report/ReportDocument.h"
#include "app/report/ReportRun.h"

namespace kelvora {

// The content and figures of a solved problem from `source`, dated now, with this version.
struct MadeReport {
  ReportContent content;
  ReportImages images;
};
MadeReport MakeReport(ReportInput input, const std::string& source, char separator);

// Exit codes of `kelvora --report`, as the window's start-up has them.
inline constexpr int kReportWritten = 0;
inline constexpr int kReportFailed = 1;

// Expects: a QApplication; `out` ending in .pdf or .html (checked with the command line).
// Returns: kReportWritten, or kReportFailed with the reason on `err` (the problem file that
// cannot be opened or read, its number of securities outside the window's 2..100, a number
// that does not read, OUT that cannot be written).
int RunReportCommand(const QString& out, const QString& problemPath, std::ostream& err);

}  // namespace kelvora
