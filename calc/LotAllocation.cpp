/*
 * Validates a lot-order input, turns it into per-security lot costs and money targets, and hands
 * these to the integer programme, seeded with the greedy order. AllocateLots runs Check, Targets
 * and SolveLotProgramme in turn. FillOrder then derives amounts, realised weights, cash and
 * deviation from the chosen lot counts, and TrackingRisk compares the realised weights with the
 * requested ones. A stop returns a bare Stopped order. Any other programme outcome keeps its lots,
 * with `proven` set only when the programme reports Solved.
 */
#include "calc/LotAllocation.h"

#include <cmath>
#include <limits>

#include "calc/LotGreedy.h"
#include "calc/LotProgramme.h"

namespace kelvora {

namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
// Lot sizes beyond this are not whole numbers a long double tells apart.
constexpr Extended kLargestLot = 9007199254740992.0L;

// Builds an order carrying only a status and a security. Check also returns Solved through it, so
// AllocateLots fills an otherwise empty order.
LotOrder Fault(LotAllocationStatus status, std::uint32_t security = 0) {
  LotOrder order;
  order.status = status;
  order.security = security;
  return order;
}

bool PositiveFinite(Extended v) {
  return std::isfinite(v) && v > 0.0L;
}

// Requires a positive whole number: 10 passes, 2.5 fails the floor test and 0 fails the lower
// bound.
bool WholeLot(Extended v) {
  return v >= 1.0L && v <= kLargestLot && v == std::floor(v);
}

// The first fault of the input, or Solved.
LotOrder Check(const LotOrderInput& in) {
  const std::size_t n = in.weights.size();
  if (n == 0 || in.prices.size() != n || in.lots.size() != n)
    return Fault(LotAllocationStatus::InvalidSize);
  // Tests run per security in index order (weight, then price, then lot), so `security` is the
  // first index with any fault.
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!std::isfinite(in.weights[i])) return Fault(LotAllocationStatus::BadWeight, i);
    if (!PositiveFinite(in.prices[i])) return Fault(LotAllocationStatus::BadPrice, i);
    if (!WholeLot(in.lots[i])) return Fault(LotAllocationStatus::BadLot, i);
  }
  // The budget is checked only after every security has passed.
  if (!PositiveFinite(in.budget)) return Fault(LotAllocationStatus::BadBudget);
  // Succeeds once any single lot fits the budget. With budget 1000, a lot of 10 at price 150 costs
  // 1500 and fails, but a lot of 1 at 200 succeeds.
  for (std::uint32_t i = 0; i < n; ++i)
    if (in.lots[i] * in.prices[i] <= in.budget) return Fault(LotAllocationStatus::Solved);
  return Fault(LotAllocationStatus::BudgetTooSmall);
}

// Gives the cost of one lot c_i = l_i p_i, the money target t_i = w_i B, and a flag for each
// negative weight.
LotTargets Targets(const LotOrderInput& in) {
  LotTargets t;
  t.budget = in.budget;
  for (std::size_t i = 0; i < in.weights.size(); ++i) {
    t.costs.push_back(in.lots[i] * in.prices[i]);
    t.targets.push_back(in.weights[i] * in.budget);
    t.shortOnly.push_back(in.weights[i] < 0.0L);
  }
  return t;
}

// sqrt(e'V e) for e = w - w~, read through V's upper triangle.
Extended TrackingRisk(const std::vector<Extended>& w, const std::vector<Extended>& realised,
                      const CovarianceCell& cell) {
  // With no covariance the tracking risk is NaN.
  if (!cell) return kNaN;
  const std::size_t n = w.size();
  std::vector<Extended> e(n);
  for (std::size_t i = 0; i < n; ++i) e[i] = w[i] - realised[i];
  Extended variance = 0.0L;
  // Sums over the upper triangle: each diagonal term once and each off-diagonal term doubled, so
  // only cell(i, j) with i <= j is read.
  for (std::uint32_t i = 0; i < n; ++i) {
    variance += cell(i, i) * e[i] * e[i];
    for (std::uint32_t j = i + 1; j < n; ++j) variance += 2.0L * cell(i, j) * e[i] * e[j];
  }
  // A negative sum gives NaN instead of the square root of a negative number.
  return variance >= 0.0L ? std::sqrt(variance) : kNaN;
}

// Cash starts at B and loses each amount; negative amounts from sales raise it. Three lots costing
// 150 each, with B = 1000, give an amount of 450, a weight of 0.45 and, alone, 550 cash.
void FillOrder(const LotOrderInput& in, const LotTargets& t, LotOrder& order) {
  order.cash = in.budget;
  for (std::size_t i = 0; i < order.lots.size(); ++i) {
    const Extended amount = static_cast<Extended>(order.lots[i]) * t.costs[i];
    order.amounts.push_back(amount);
    order.weights.push_back(amount / in.budget);
    order.cash -= amount;
  }
  order.deviation = LotDeviation(in, order.lots);
}

}  // namespace

// With w = 0.5, B = 1000 and 3 lots of 10 at price 15, the term is |500 - 450| = 50. The loop runs
// over lots.size().
Extended LotDeviation(const LotOrderInput& input, const std::vector<std::int64_t>& lots) {
  Extended sum = 0.0L;
  for (std::size_t i = 0; i < lots.size(); ++i)
    sum += std::fabs(input.weights[i] * input.budget -
                     static_cast<Extended>(lots[i]) * input.lots[i] * input.prices[i]);
  return sum;
}

LotOrder AllocateLots(const LotOrderInput& input, const CovarianceCell& cell,
                      const std::atomic<bool>& stop) {
  LotOrder order = Check(input);
  if (order.status != LotAllocationStatus::Solved) return order;
  const LotTargets targets = Targets(input);
  // The greedy order is the programme's starting point.
  const LotProgrammeResult found = SolveLotProgramme(targets, GreedyLots(targets), stop);
  if (found.status == LotProgrammeStatus::Stopped) return Fault(LotAllocationStatus::Stopped);
  order.proven = found.status == LotProgrammeStatus::Solved;
  order.lots = found.lots;
  FillOrder(input, targets, order);
  // Compares the requested weights with the realised ones, x_i c_i / B.
  order.trackingRisk = TrackingRisk(input.weights, order.weights, cell);
  return order;
}

}  // namespace kelvora
