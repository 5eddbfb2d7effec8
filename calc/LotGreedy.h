#pragma once

// The greedy order that starts the lot programme: every security at the whole lots below its
// target (floor(t_i / c_i), kept on the side of its weight's sign), then, while over budget,
// one lot less where the deviation grows least, and while the cash buys a lot that brings a
// security nearer its target, one lot more where the deviation falls most.
//
// Expects: costs c_i > 0 and targets t_i finite, the same size; a finite budget; signs[i]
// true where the security may only be sold (x_i <= 0). Returns the lot counts. Never fails.

#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

struct LotTargets {
  std::vector<Extended> costs;    // c_i = lot size * price
  std::vector<Extended> targets;  // t_i = w_i * budget
  std::vector<bool> shortOnly;    // w_i < 0: x_i <= 0
  Extended budget = 0.0L;
};

std::vector<std::int64_t> GreedyLots(const LotTargets& problem);

// |t_i - x c_i|.
Extended LotGap(const LotTargets& problem, std::uint32_t i, std::int64_t x);

}  // namespace kelvora
