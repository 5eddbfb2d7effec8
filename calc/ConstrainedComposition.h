#pragma once

// The composition of the answer under weight limits along its frontier: linear between the
// corner portfolios, by increasing return.
//
// Expects: a solved frontier. Returns: its composition (CornerComposition of byReturn), from
// the lowest corner to the highest: where the limits leave the range open, the straight tail
// beyond the last corner is not part of it. InvalidSize when the frontier did not solve.

#include "calc/ConstrainedFrontier.h"
#include "calc/FrontierComposition.h"

namespace kelvora {

CompositionResult ConstrainedComposition(const ConstrainedFrontier& frontier);

}  // namespace kelvora
