#pragma once

// kelvora-solve --tangency and --target-risk S, alone or with --long-only: the answer's
// weights and risk in the --output form of the other answers, with the Sharpe ratio added to
// tsv and json, and a report line on standard error.

#include <optional>
#include <ostream>
#include <string>

#include "cli/SolveOptions.h"
#include "problem/Problem.h"

namespace kelvora {

// Fails: EProblemValueError for an unreadable number (the rate included). Returns 0 with the
// answer on `out`; 2 for a missing or conflicting rate, 3 when there is no answer, the reason
// on `err`.
int RunRiskFree(const TSolveOptions& options, const Problem& problem, char separator,
                std::ostream& out, std::ostream& err);

// The Sharpe ratio added to an answer printed by ResultOutputText: a line
// "sharpe<TAB><TAB>raw<TAB>shown" in tsv, a member "sharpe": {"value": raw, "text": shown}
// in json (null value and empty text when there is no rate or no risk), a line
// "sharpe<TAB>shown" after the risk in text (none without a ratio).
std::string WithSharpe(std::string output, ResultOutputFormat format, Extended sharpe,
                       char separator);

// The rate a plain answer's Sharpe ratio is taken at: --risk-free, else the file's riskfree
// text (`fileRate`, empty for none). Fails: EProblemValueError when that text is no number.
std::optional<Extended> PlainAnswerRate(const TSolveOptions& options, const std::string& fileRate,
                                        char separator);

// A plain answer (return `ret`, risk `risk`) with its Sharpe ratio added as WithSharpe does;
// unchanged without a rate.
std::string WithPlainSharpe(std::string output, ResultOutputFormat format, Extended ret,
                            Extended risk, std::optional<Extended> rate, char separator);

}  // namespace kelvora
