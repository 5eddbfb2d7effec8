#pragma once

// The efficient branch of a frontier under weight limits in the form the risk-free searches
// take.

#include <span>

#include "calc/ConstrainedFrontier.h"
#include "calc/CornerSegments.h"

namespace kelvora {

// Expects: a solved constrained frontier of n securities and their matrix V (row-major), both
// outliving the result. Returns its efficient corners by increasing return, with the tail
// where the limits leave the return unbounded (none unless solved).
EfficientBranch ConstrainedEfficientBranch(const ConstrainedFrontier& frontier, std::uint32_t n,
                                           std::span<const Extended> cov);

}  // namespace kelvora
