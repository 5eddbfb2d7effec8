#pragma once

// From weights to an order: whole lots for a budget. Security i trades in lots of l_i units at
// price p_i, so one lot costs c_i = l_i p_i; its target is the amount t_i = w_i B of budget B.
// The order x (integer lot counts) minimises the deviation sum |t_i - x_i c_i| with its cost
// sum x_i c_i within B, exactly: a mixed integer linear programme (GLPK) started from a greedy
// order, which it can only improve on.
//
// Short weights are sold at the price: a security with w_i < 0 gets x_i <= 0 lots, and the
// proceeds of the sale pay for the rest, as in the weights themselves (they sum to one with
// the shorts counted). A security with w_i >= 0 gets x_i >= 0.
//
// Expects: N >= 1 weights, prices and lot sizes; a budget. The covariance, when given, is
// read through its upper triangle for the tracking risk.
// Returns: lots, money per security x_i c_i, realised weights x_i c_i / B, the cash left
// B - sum x_i c_i, the deviation, and sqrt((w - w~)' V (w - w~)) (NaN without V).
// Fails with a status and `security`, the first security at fault: InvalidSize (no
// securities or sizes that differ), BadWeight (not finite), BadPrice (missing, not finite,
// or <= 0), BadLot (not a positive integer), BadBudget (not finite or <= 0), BudgetTooSmall
// (the budget buys no lot at all and some weight is positive), Stopped (polled by the
// programme's search).

#include <atomic>
#include <cstdint>
#include <vector>

#include "calc/RiskContributions.h"
#include "platform/Extended.h"

namespace kelvora {

enum class LotAllocationStatus {
  Solved,
  Stopped,
  InvalidSize,
  BadWeight,
  BadPrice,
  BadLot,
  BadBudget,
  BudgetTooSmall,
};

struct LotOrderInput {
  std::vector<Extended> weights;
  std::vector<Extended> prices;  // NaN where a price is missing
  std::vector<Extended> lots;    // units in a lot; 1 where none is given
  Extended budget = 0.0L;
};

struct LotOrder {
  LotAllocationStatus status = LotAllocationStatus::InvalidSize;
  std::uint32_t security = 0;  // the first security at fault, for BadWeight/BadPrice/BadLot
  std::vector<std::int64_t> lots;
  std::vector<Extended> amounts;  // x_i c_i, negative for a sale
  std::vector<Extended> weights;  // x_i c_i / B
  Extended cash = 0.0L;           // B - sum x_i c_i
  Extended deviation = 0.0L;      // sum |t_i - x_i c_i|
  Extended trackingRisk = 0.0L;   // NaN without a covariance
  // True when the programme proved the order the least deviation; false when it gave up
  // (its time limit) and the best order found is given.
  bool proven = false;
};

// The order; `cell` may be empty (no tracking risk).
LotOrder AllocateLots(const LotOrderInput& input, const CovarianceCell& cell,
                      const std::atomic<bool>& stop);

// The deviation sum |w_i B - x_i c_i| of an order, for comparing orders (and tests).
Extended LotDeviation(const LotOrderInput& input, const std::vector<std::int64_t>& lots);

}  // namespace kelvora
