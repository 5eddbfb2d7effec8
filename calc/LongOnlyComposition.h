#pragma once

// The composition of the long-only answer along its frontier: linear between the corner
// portfolios of both branches, by increasing return.
//
// Expects: a solved frontier. Returns: its composition (CornerComposition of ByReturn());
// InvalidSize when the frontier did not solve.

#include "calc/FrontierComposition.h"
#include "calc/LongOnlyFrontier.h"

namespace kelvora {

CompositionResult LongOnlyComposition(const LongOnlyFrontier& frontier);

}  // namespace kelvora
