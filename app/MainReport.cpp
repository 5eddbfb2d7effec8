// «Отчёт…» (Ctrl+P): the report of the problem in the tables, solved as a run solves it,
// printed or saved as PDF or HTML.
#include <QString>

#include "MainUnit.h"
#include "app/report/ReportAction.h"
#include "platform/DecimalSeparator.h"
#include "problem/ProblemExtrasForCount.h"
#include "problem/TableProblem.h"
#include "qtplatform/Edit.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

// The problem file's name as the title shows it, or nothing for a problem typed in.
std::string SourceOfTitle(const QString& title) {
  const QString suffix = QStringLiteral(" — Kelvora");
  return title.endsWith(suffix) ? title.chopped(suffix.size()).toStdString() : std::string();
}

}  // namespace

void TfrmMain::ShowReport() {
  const ReportMaker make = [this]() -> std::optional<MadeReport> {
    const char separator = DecimalSeparator();
    Problem problem = ProblemFromTables(*sgCovTable, *veEffect, edEE->text().toStdString());
    if (static_cast<int>(FNames.size()) == problem.count) problem.names = FNames;
    problem.riskFree = FRiskFree;
    problem.limits = LimitsForCount(FLimits, problem.count);
    problem.order = OrderForCount(FOrder, problem.count);
    ReportInput input;
    try {
      input = SolveReportProblem(problem, separator, TNumberRule::Typed);
    } catch (const EProblemValueError& e) {
      Reporter().ShowError("Отчёт", e.what());
      return std::nullopt;
    }
    return MakeReport(std::move(input), SourceOfTitle(windowTitle()), separator);
  };
  OfferReport(this, make, Reporter());
}

}  // namespace kelvora
