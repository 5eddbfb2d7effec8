/*
 * Reads a problem's values and solves it as the analysis window does, filling a ReportInput with
 * the data, the covariance findings, the closed-form answer at the target, the long-only answer,
 * the views of both, and the answer under limits when the problem has any. Each solve gets a stop
 * flag that is never set. The steps run in order: the findings take the values only after the data
 * has copied them, and the long-only answer and the views follow data.run.
 */
#include "app/report/ReportRun.h"

#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/analysis/AnalysisClosedForm.h"
#include "app/analysis/LongOnlyAnswer.h"
#include "calc/ClosedForm.h"
#include "calc/ConstrainedFrontier.h"
#include "calc/ConstrainedText.h"
#include "calc/CovarianceDiagnosis.h"
#include "cli/ConstrainedMode.h"

namespace kelvora {
namespace {

ClosedFormResult SolveAtTarget(const AnalysisData& data) {
  ClosedFormBuffers buffers(static_cast<std::uint32_t>(data.count));
  const std::atomic<bool> noStop{false};
  return SolveAnalysisClosedForm(data, buffers, noStop);
}

std::vector<std::string> FindingsOf(const Problem& problem, ProblemValues values, char separator) {
  DiagnosisInput input = DiagnosisInputFromValues(std::move(values));
  // The diagnosis reads cells and returns as text through lambdas holding a reference to problem;
  // rows arrive 1-based, hence row - 1.
  input.covText = [&problem](int column, int row) { return problem.CovCell(column, row); };
  input.returnText = [&problem](int row) {
    return problem.returns[static_cast<std::size_t>(row - 1)];
  };
  std::vector<std::string> findings;
  for (const CovarianceFinding& finding : CovarianceDiagnosis(separator).Diagnose(input).findings)
    findings.push_back(finding.message);
  return findings;
}

// The command's solve under limits tells its refusals as a line of its own; the report keeps
// the reason alone.
ReportConstrained SolveUnderLimits(const Problem& problem, char separator) {
  ConstrainedSolved solved;
  std::ostringstream err;
  int exit = 0;
  ReportConstrained constrained;
  // Keeps what follows the first ": " in the solve's message, drops trailing newlines, and adds
  // the report's own prefix; e.g. "X: reason\n" becomes the prefix followed by "reason".
  const auto reason = [&err] {
    std::string text = err.str();
    const std::size_t colon = text.find(": ");
    if (colon != std::string::npos) text.erase(0, colon + 2);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return "С ограничениями: " + text;
  };
  // When the solve is refused, the note is the only result and the portfolio stays empty.
  if (!SolveConstrainedProblem(problem, separator, true, solved, err, exit)) {
    constrained.note = reason();
    return constrained;
  }
  // The portfolio at the solver's own target: only a Solved status gives a portfolio, any other a
  // note from ConstrainedMessage.
  const ConstrainedPortfolio portfolio = solved.solver->PortfolioAt(solved.target);
  if (portfolio.status == ConstrainedStatus::Solved) {
    constrained.portfolio = LongOnlyCornerPoint{portfolio.ret, portfolio.risk, portfolio.weights};
  } else {
    constrained.note = "С ограничениями: " + ConstrainedMessage(portfolio, solved.groups);
  }
  return constrained;
}

}  // namespace

ReportInput SolveReportProblem(const Problem& problem, char separator, TNumberRule rule) {
  ProblemValues values = ReadProblemValues(problem, separator, rule);
  ReportInput input;
  AnalysisData& data = input.analysis;
  data.count = values.count;
  data.returns = values.returns;
  data.cov = values.cov;
  data.target = values.targetReturn;
  // targetText keeps the problem's own text for the report's header; target holds the number read
  // from it.
  data.targetText = problem.targetReturn;
  if (problem.HasNames()) data.names = problem.names;
  data.riskFree = problem.riskFree;
  data.prices = problem.order.prices;
  data.lots = problem.order.lots;
  data.findings = FindingsOf(problem, std::move(values), separator);
  data.run = SolveAtTarget(data);
  AddLongOnlyAnswer(data);
  const std::atomic<bool> noStop{false};
  input.views = ComputeAnalysisViews(data, noStop);
  if (!problem.limits.Empty()) input.constrained = SolveUnderLimits(problem, separator);
  return input;
}

}  // namespace kelvora
