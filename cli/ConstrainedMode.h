#pragma once

// kelvora-solve --constrained: the least-risk portfolio under the problem's weight limits (its
// min, max and group lines), and with --frontier the corners of that frontier.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calc/ConstrainedFrontier.h"

#include "cli/ResultOutput.h"
#include "problem/Problem.h"

namespace kelvora {

// A problem's frontier under its limits, solved, with what its answers are shown with.
struct ConstrainedSolved {
  std::optional<ConstrainedSolver> solver;
  std::vector<std::string> groups;
  Extended target = 0.0L;
  // V, row-major.
  std::vector<Extended> cov;
};

// Reads the returns, V, the limits (and the target when `withTarget`) and solves the frontier.
// Returns false with the reason on `err` and the exit code in `exit` (2 for a limit that is
// no number, 3 for a frontier refused). Fails: EProblemValueError for an unreadable number.
bool SolveConstrainedProblem(const Problem& problem, char separator, bool withTarget,
                             ConstrainedSolved& solved, std::ostream& err, int& exit);

// Expects: a problem with a target (--constrained alone) or any (with --frontier).
// Returns 0 with the weights and risk (ResultOutputText; tsv adds a "binding" line per limit
// that binds, json a "binding" list) or the corners (FrontierOutputText; json adds each
// corner's binding limits) written to `out`; 2 with the limit named on `err` when a limit's
// text is not a number; 3 with the reason on `err` when the limits contradict each other, the
// target lies outside the range they allow, or the matrix is refused.
// Fails: EProblemValueError for an unreadable return, cell or target.
// With a `rate`, the answer carries its Sharpe ratio (WithSharpe).
int RunConstrained(const Problem& problem, char separator, ResultOutputFormat format,
                   std::ostream& out, std::ostream& err,
                   std::optional<Extended> rate = std::nullopt);
int RunConstrainedFrontier(const Problem& problem, char separator, ResultOutputFormat format,
                           std::ostream& out, std::ostream& err);
// With --composition: the weights along that frontier (CompositionOutputText) from its lowest
// corner to its highest, 0, or 2 and 3 as above.
int RunConstrainedComposition(const Problem& problem, char separator, int points, std::ostream& out,
                              std::ostream& err);

}  // namespace kelvora
