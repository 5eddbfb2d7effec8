#pragma once

// The words of the long-only answer: what the command and the analysis window say when the
// long-only solver refuses. Made here once from the result's status and numbers.

#include <string>

#include "calc/LongOnlyFrontier.h"

namespace kelvora {

// Why the frontier has no corners; empty when solved.
std::string LongOnlyMessage(const LongOnlyFrontier& frontier);

// Why there is no portfolio for the target; empty when solved. The range of a target out of
// range is in the general format with 10 digits and the locale's decimal separator.
std::string LongOnlyMessage(const LongOnlyPortfolio& portfolio);

}  // namespace kelvora
