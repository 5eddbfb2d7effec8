/*
 * Runs the kelvora-solve modes other than the closed-form answer, plus the covariance diagnosis
 * that precedes that answer. A diagnosis input is built either from the read problem's values or
 * from loaded storage read in place. The texts it quotes come from the problem's own cells or are
 * formatted from the stored values. DiagnoseStorage must run before the solve changes the storage.
 * RunCheck, RunLongOnly and RunFrontier read the problem, compute, and write to `out` with exit 0,
 * or give a reason on `err` with exit 3; RunCheck instead returns 4 when there are findings.
 */
#include "cli/SolveModes.h"

#include <atomic>
#include <utility>

#include "calc/FrontierText.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"
#include "calc/ResultFormat.h"
#include "cli/ResultOutput.h"
#include "cli/RiskFreeMode.h"
#include "cli/SolveCommand.h"
#include "cli/SolveContributions.h"
#include "problem/ProblemValues.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-solve";

// The problem's texts, as its file wrote them, for the findings to quote.
void QuoteProblem(DiagnosisInput& input, const Problem& problem) {
  // Captures the problem by reference, so the input must not outlive it. Columns and rows are
  // 1-based, as the findings quote them.
  input.covText = [&problem](int column, int row) { return problem.CovCell(column, row); };
  input.returnText = [&problem](int row) {
    // Row 1 is returns[0].
    return problem.returns[static_cast<std::size_t>(row - 1)];
  };
}

DiagnosisInput QuotedInput(const Problem& problem, ProblemValues&& values) {
  // The values are moved in and consumed.
  DiagnosisInput input = DiagnosisInputFromValues(std::move(values));
  QuoteProblem(input, problem);
  return input;
}

// V(i, j) as the load put it, storage.cov[i][j], read in place: the diagnosis adds nothing
// to the solve's peak memory.
DiagnosisInput StorageInput(const ClosedFormStorage& storage) {
  DiagnosisInput input;
  input.count = storage.count;
  // Only the row pointer is captured, so each cell is read from the storage at call time and the
  // storage must outlive the diagnosis; the N returns alone are copied.
  input.covValue = [cov = storage.cov](std::uint32_t i, std::uint32_t j) { return cov[i][j]; };
  input.returns.assign(storage.returns, storage.returns + storage.count);
  return input;
}

std::vector<CovarianceFinding> Findings(const Problem& problem, ProblemValues&& values,
                                        char separator, DiagnosisChecks checks) {
  return CovarianceDiagnosis(separator)
      .Diagnose(QuotedInput(problem, std::move(values)), checks)
      .findings;
}

// Reads the target into `target` when given (--frontier needs none, so a problem that
// leaves it to the solver is no error), and a copy of V into `cov` when given (for the
// answer's contributions).
LongOnlySolver MakeLongOnlySolver(const Problem& problem, char separator, Extended* target,
                                  std::vector<Extended>* cov = nullptr) {
  // The full problem, target included, is read only when a target is asked for. Otherwise only the
  // matrix and returns are read, so a problem without a usable target still serves --frontier.
  ProblemValues values = target != nullptr ? ReadProblemValues(problem, separator)
                                           : ReadMatrixValues(problem, separator);
  if (target != nullptr) *target = values.targetReturn;
  // Copied before the move below, because the solver takes V by move.
  if (cov != nullptr) *cov = values.cov;
  return LongOnlySolver(static_cast<std::uint32_t>(values.count), std::move(values.returns),
                        std::move(values.cov));
}

}  // namespace

DiagnosisChecks ChecksBeforeSolving(int count) {
  // For example, 500 securities get every check and 501 get the cell checks alone.
  return count <= kMaxDiagnosedBeforeSolving ? DiagnosisChecks::All : DiagnosisChecks::CellsOnly;
}

std::vector<CovarianceFinding> DiagnoseStorage(const ClosedFormStorage& storage, char separator,
                                               DiagnosisChecks checks) {
  DiagnosisInput input = StorageInput(storage);
  // Quotes the stored values formatted as the command prints them. Both lambdas capture `input` by
  // reference, so they are valid only until this function returns, which is after Diagnose.
  input.covText = [&input, separator](int column, int row) {
    return ResultNumberText(
        input.Cov(static_cast<std::uint32_t>(column - 1), static_cast<std::uint32_t>(row - 1)),
        separator);
  };
  input.returnText = [&input, separator](int row) {
    return ResultNumberText(input.returns[static_cast<std::size_t>(row - 1)], separator);
  };
  return CovarianceDiagnosis(separator).Diagnose(input, checks).findings;
}

std::vector<CovarianceFinding> DiagnoseStorage(const ClosedFormStorage& storage,
                                               const Problem& problem, char separator,
                                               DiagnosisChecks checks) {
  DiagnosisInput input = StorageInput(storage);
  // Values come from the storage and texts from the problem, so findings quote the file as
  // written.
  QuoteProblem(input, problem);
  return CovarianceDiagnosis(separator).Diagnose(input, checks).findings;
}

void WriteFindings(const std::vector<CovarianceFinding>& findings, std::ostream& err) {
  if (findings.empty()) return;
  // One newline after the whole text ends the last finding's line.
  err << FindingsText(findings) << '\n';
}

int RunCheck(const Problem& problem, char separator, std::ostream& out) {
  // Read once: an unreadable text throws here, for the caller to report.
  const std::vector<CovarianceFinding> findings =
      Findings(problem, ReadMatrixValues(problem, separator), separator, DiagnosisChecks::All);
  // For --check the findings are the result, so they go to `out`.
  WriteFindings(findings, out);
  out.flush();
  return findings.empty() ? kExitSolved : kExitFindings;
}

int RunLongOnly(const Problem& problem, char separator, ResultOutputFormat format,
                std::ostream& out, std::ostream& err, std::optional<Extended> rate) {
  Extended target = 0;
  std::vector<Extended> cov;
  // V is copied only for non-text formats. Text output leaves `cov` empty and so gets empty
  // contributions, saving a copy of V.
  LongOnlySolver solver = MakeLongOnlySolver(problem, separator, &target,
                                             format == ResultOutputFormat::Text ? nullptr : &cov);
  const std::atomic<bool> noStop{false};
  const LongOnlyPortfolio portfolio = solver.SolveAt(target, noStop);
  if (portfolio.status != LongOnlyStatus::Solved) {
    err << kCommandName << ": " << LongOnlyMessage(portfolio) << '\n';
    return kExitNoSolution;
  }
  // A re-solved answer is still an answer: the note goes to `err` and the exit stays 0.
  if (portfolio.refined) {
    err << kCommandName << ": " << LongOnlyRefinedNoteText(portfolio, separator) << '\n';
  }
  const RiskContributions contributions =
      cov.empty() ? RiskContributions{}
                  : ContributionsOf(portfolio.weights, RowMajorCovariance(cov, solver.Count()));
  out << WithPlainSharpe(ResultOutputText(portfolio.weights, portfolio.risk, contributions,
                                          problem.names, format, separator),
                         format, portfolio.ret, portfolio.risk, rate, separator)
      << std::flush;
  return kExitSolved;
}

int RunFrontier(const Problem& problem, char separator, ResultOutputFormat format,
                std::ostream& out, std::ostream& err) {
  LongOnlySolver solver = MakeLongOnlySolver(problem, separator, nullptr);
  const std::atomic<bool> noStop{false};
  // `frontier` refers into the solver, which lives until this function returns.
  const LongOnlyFrontier& frontier = solver.Solve(noStop);
  if (frontier.status != LongOnlyStatus::Solved) {
    err << kCommandName << ": " << LongOnlyMessage(frontier) << '\n';
    return kExitNoSolution;
  }
  // The corners are printed in order of return.
  out << FrontierOutputText(frontier.ByReturn(), problem.names, format, separator) << std::flush;
  return kExitSolved;
}

}  // namespace kelvora
