#pragma once

// kelvora-solve --constrained: the least-risk portfolio under the problem's weight limits (its
// min, max and group lines), and with --frontier the corners of that frontier.

#include <ostream>

#include "cli/ResultOutput.h"
#include "problem/Problem.h"

namespace kelvora {

// Expects: a problem with a target (--constrained alone) or any (with --frontier).
// Returns 0 with the weights and risk (ResultOutputText; tsv adds a "binding" line per limit
// that binds, json a "binding" list) or the corners (FrontierOutputText; json adds each
// corner's binding limits) written to `out`; 2 with the limit named on `err` when a limit's
// text is not a number; 3 with the reason on `err` when the limits contradict each other, the
// target lies outside the range they allow, or the matrix is refused.
// Fails: EProblemValueError for an unreadable return, cell or target.
int RunConstrained(const Problem& problem, char separator, ResultOutputFormat format,
                   std::ostream& out, std::ostream& err);
int RunConstrainedFrontier(const Problem& problem, char separator, ResultOutputFormat format,
                           std::ostream& out, std::ostream& err);

}  // namespace kelvora
