#include "calc/LotGreedy.h"

#include <cmath>

namespace kelvora {

namespace {

Extended Cost(const LotTargets& p, const std::vector<std::int64_t>& x) {
  Extended cost = 0.0L;
  for (std::uint32_t i = 0; i < x.size(); ++i) cost += static_cast<Extended>(x[i]) * p.costs[i];
  return cost;
}

// One lot less where the deviation grows least; a long position never goes below zero.
bool SellOne(const LotTargets& p, std::vector<std::int64_t>& x) {
  std::int64_t best = -1;
  Extended bestRise = 0.0L;
  for (std::uint32_t i = 0; i < x.size(); ++i) {
    if (!p.shortOnly[i] && x[i] <= 0) continue;
    const Extended rise = LotGap(p, i, x[i] - 1) - LotGap(p, i, x[i]);
    if (best < 0 || rise < bestRise) {
      best = i;
      bestRise = rise;
    }
  }
  if (best < 0) return false;
  --x[static_cast<std::size_t>(best)];
  return true;
}

// One affordable lot more where the deviation falls most; false when none falls.
bool BuyOne(const LotTargets& p, Extended cash, std::vector<std::int64_t>& x) {
  std::int64_t best = -1;
  Extended bestFall = 0.0L;
  for (std::uint32_t i = 0; i < x.size(); ++i) {
    if (p.costs[i] > cash || (p.shortOnly[i] && x[i] >= 0)) continue;
    const Extended fall = LotGap(p, i, x[i]) - LotGap(p, i, x[i] + 1);
    if (fall > bestFall) {
      best = i;
      bestFall = fall;
    }
  }
  if (best < 0) return false;
  ++x[static_cast<std::size_t>(best)];
  return true;
}

}  // namespace

Extended LotGap(const LotTargets& p, std::uint32_t i, std::int64_t x) {
  return std::fabs(p.targets[i] - static_cast<Extended>(x) * p.costs[i]);
}

std::vector<std::int64_t> GreedyLots(const LotTargets& p) {
  const auto n = static_cast<std::uint32_t>(p.costs.size());
  std::vector<std::int64_t> x(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const Extended below = std::floor(p.targets[i] / p.costs[i]);
    x[i] = p.shortOnly[i] ? static_cast<std::int64_t>(std::fmin(below, 0.0L))
                          : static_cast<std::int64_t>(std::fmax(below, 0.0L));
  }
  Extended cost = Cost(p, x);
  // Weights that borrow (sum above one) start over budget.
  while (cost > p.budget && SellOne(p, x)) cost = Cost(p, x);
  while (BuyOne(p, p.budget - cost, x)) cost = Cost(p, x);
  return x;
}

}  // namespace kelvora
