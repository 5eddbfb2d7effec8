#pragma once

// The efficient branch of the long-only frontier in the form the risk-free searches take.

#include <span>

#include "calc/CornerSegments.h"
#include "calc/LongOnlyFrontier.h"

namespace kelvora {

// Expects: a solved frontier of n securities and their matrix V (row-major), both outliving
// the result. Returns its efficient corners by increasing return (none unless solved).
EfficientBranch LongOnlyEfficientBranch(const LongOnlyFrontier& frontier, std::uint32_t n,
                                        std::span<const Extended> cov);

}  // namespace kelvora
