#pragma once

// What kelvora-solve does besides the closed-form answer: the covariance diagnosis (alone
// with --check, or as warnings before the answer), the long-only portfolio (--long-only) and
// the corner portfolios of the long-only frontier (--frontier).

#include <optional>
#include <ostream>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/CovarianceDiagnosis.h"
#include "cli/ResultOutput.h"
#include "problem/Problem.h"

namespace kelvora {

inline constexpr int kExitFindings = 4;
// Above this N the diagnosis before an answer runs the cell checks alone: the eigenvalues
// would cost a noticeable share of the solve. --check diagnoses fully at any N.
inline constexpr int kMaxDiagnosedBeforeSolving = 500;

// The checks run before the answer to a problem of `count` securities.
DiagnosisChecks ChecksBeforeSolving(int count);

// The findings of `checks` on loaded storage (before the solve changes it), for a problem
// whose texts are gone: the values are quoted as the command would print them. Reads V from the
// storage without copying it, so that the diagnosis adds nothing to the solve's peak memory.
std::vector<CovarianceFinding> DiagnoseStorage(const ClosedFormStorage& storage, char separator,
                                               DiagnosisChecks checks = DiagnosisChecks::All);

// The same on loaded storage, quoting the problem's own texts (the table the storage was
// loaded from).
std::vector<CovarianceFinding> DiagnoseStorage(const ClosedFormStorage& storage,
                                               const Problem& problem, char separator,
                                               DiagnosisChecks checks);
// Writes the findings, one a line, to `err` (nothing when there are none).
void WriteFindings(const std::vector<CovarianceFinding>& findings, std::ostream& err);

// --check: prints the findings to `out`; returns 0 without findings, 4 with. Fails:
// EProblemValueError for an unreadable return or cell.
int RunCheck(const Problem& problem, char separator, std::ostream& out);

// --long-only and --frontier. Fails: EProblemValueError for an unreadable number. Returns 0 with
// the weights and risk (ResultOutputText) or the corners (FrontierOutputText) written to `out`
// in `format`, or 3 with the reason on `err`. A long-only answer re-solved because it missed
// its constraints says so on `err`, with by how much it had missed.
// With a `rate`, the answer carries its Sharpe ratio (WithSharpe).
int RunLongOnly(const Problem& problem, char separator, ResultOutputFormat format,
                std::ostream& out, std::ostream& err, std::optional<Extended> rate = std::nullopt);
int RunFrontier(const Problem& problem, char separator, ResultOutputFormat format,
                std::ostream& out, std::ostream& err);

}  // namespace kelvora
