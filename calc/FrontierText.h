#pragma once

#include <string>
#include <vector>

#include "calc/CornerPortfolio.h"
#include "calc/LongOnlyFrontier.h"

namespace kelvora {

// Returns the corners, one line each: the return, the risk, then the N weights, separated by
// tabs and ended by a newline; every number in the general format with `precision`
// significant digits (held within 1..18) and `separator` as the decimal separator.
std::string FrontierTsv(const std::vector<const CornerPortfolio*>& corners, char separator,
                        int precision = 18);

// The same for the corners of a frontier by increasing return (ByReturn); an unsolved
// frontier gives an empty text.
std::string FrontierTsv(const LongOnlyFrontier& frontier, char separator, int precision = 18);

// The note a refined long-only answer carries: by how much the weights had missed the budget,
// the target and the bounds before they were re-solved on their face; empty when not refined.
std::string LongOnlyRefinedNoteText(const LongOnlyPortfolio& portfolio, char separator);

}  // namespace kelvora
