#pragma once

// The contradictions among weight limits that sums show at once, found before any solve so
// that the refusal can name the limits that clash.

#include <cstdint>
#include <optional>
#include <vector>

#include "calc/ConstrainedFrontier.h"
#include "calc/WeightLimits.h"

namespace kelvora {

// Expects: `lower` and `upper` n values each (infinite where absent), groups' members below n.
// Returns the first contradiction of: a security's bounds crossed, the lower limits summing
// above one or the upper ones below, a group's limits crossed, a group's limit beyond its
// members' bounds, a group's limit with the other securities' bounds against the budget, two
// disjoint or nested groups against each other; none when the sums show none (the limits may
// still contradict each other in a way only a search finds).
std::optional<Infeasibility> FindContradiction(const std::vector<Extended>& lower,
                                               const std::vector<Extended>& upper,
                                               const std::vector<WeightGroup>& groups);

}  // namespace kelvora
