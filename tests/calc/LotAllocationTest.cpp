// Orders in whole lots: hand-solved budgets, the refusals, and the least deviation against an
// enumeration of every order on small generated problems.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calc/LotAllocation.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

using Values = std::vector<Extended>;
using Lots = std::vector<std::int64_t>;

const std::atomic<bool> kGo{false};

struct HandCase {
  std::string name;
  LotOrderInput input;
  Lots lots;
  Extended cash;
};

const std::vector<HandCase> kHandCases = {
    // Lots of 300, 70 and 250 for targets 500, 300 and 200: after (1, 4, 0) the 420 left buys
    // either another 300 (deviation -100) or a 250 (-150), not both.
    {"BudgetForcesAChoice", {{0.5L, 0.3L, 0.2L}, {30, 70, 250}, {10, 1, 1}, 1000}, {1, 4, 1}, 170},
    // Lots of 2500, 300 and 1000 for targets 9000, 500 and 500. One more small lot looks best
    // at each step, (3, 2, 0) with deviation 2100; giving up the small lots for a fourth large
    // one is better: (4, 0, 0), deviation 2000.
    {"GreedyStepIsNotBest",
     {{0.9L, 0.05L, 0.05L}, {250, 300, 10}, {10, 1, 100}, 10000},
     {4, 0, 0},
     0},
    // A short weight is sold in whole lots and its proceeds buy the long one: selling six lots
    // of 90 (deviation 40) pays for fifteen at 100; selling five would leave fourteen.
    {"ShortSoldAtThePrice", {{1.5L, -0.5L}, {100, 45}, {1, 2}, 1000}, {15, -6}, 40},
    // Every target is a whole number of lots: the order meets it and no cash is left.
    {"ExactTargets", {{0.25L, 0.75L}, {5, 15}, {10, 5}, 1000}, {5, 10}, 0},
};

TEST(LotAllocation, HandSolvedBudgets) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.name);
    const LotOrder order = AllocateLots(c.input, {}, kGo);
    ASSERT_EQ(order.status, LotAllocationStatus::Solved);
    EXPECT_TRUE(order.proven);
    EXPECT_EQ(order.lots, c.lots);
    EXPECT_TRUE(LongNear(order.cash, c.cash, 1e-12L));
    Extended spent = 0.0L;
    for (std::size_t i = 0; i < c.lots.size(); ++i) {
      const Extended amount =
          static_cast<Extended>(c.lots[i]) * c.input.lots[i] * c.input.prices[i];
      EXPECT_TRUE(LongNear(order.amounts[i], amount, 1e-12L));
      EXPECT_TRUE(LongNear(order.weights[i], amount / c.input.budget, 1e-18L));
      spent += amount;
    }
    EXPECT_TRUE(LongNear(spent + order.cash, c.input.budget, 1e-12L));
    EXPECT_TRUE(std::isnan(order.trackingRisk));
  }
}

TEST(LotAllocation, TrackingRiskOfTheOrder) {
  // The first hand case with V = diag(0.04, 0.09, 0.16): realised (0.3, 0.28, 0.25), so
  // w - w~ = (0.2, 0.02, -0.05) and the tracking variance 0.0016 + 0.000036 + 0.0004. The
  // off-diagonal cells below the diagonal are never read.
  const Values cov{0.04L, 0, 0, 99, 0.09L, 0, 99, 99, 0.16L};
  const LotOrder order = AllocateLots(kHandCases[0].input, RowMajorCovariance(cov, 3), kGo);
  ASSERT_EQ(order.status, LotAllocationStatus::Solved);
  EXPECT_TRUE(LongNear(order.trackingRisk, std::sqrt(0.002036L), 1e-15L));
}

struct FaultCase {
  std::string name;
  LotOrderInput input;
  LotAllocationStatus status;
  std::uint32_t security;
};

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

TEST(LotAllocation, RefusesBadInputNamingTheSecurity) {
  const std::vector<FaultCase> cases = {
      {"NoSecurities", {{}, {}, {}, 100}, LotAllocationStatus::InvalidSize, 0},
      {"SizesDiffer", {{0.5L, 0.5L}, {1}, {1, 1}, 100}, LotAllocationStatus::InvalidSize, 0},
      {"WeightNotFinite", {{0.5L, kInf}, {1, 1}, {1, 1}, 100}, LotAllocationStatus::BadWeight, 1},
      {"PriceMissing",
       {{0.5L, 0.5L, 0}, {1, 1, kNaN}, {1, 1, 1}, 100},
       LotAllocationStatus::BadPrice,
       2},
      {"PriceZero", {{0.5L, 0.5L}, {0, 1}, {1, 1}, 100}, LotAllocationStatus::BadPrice, 0},
      {"PriceNegative", {{0.5L, 0.5L}, {1, -3}, {1, 1}, 100}, LotAllocationStatus::BadPrice, 1},
      {"LotFractional", {{0.5L, 0.5L}, {1, 1}, {1, 2.5L}, 100}, LotAllocationStatus::BadLot, 1},
      {"LotZero", {{0.5L, 0.5L}, {1, 1}, {0, 1}, 100}, LotAllocationStatus::BadLot, 0},
      {"LotNegative", {{0.5L, 0.5L}, {1, 1}, {1, -10}, 100}, LotAllocationStatus::BadLot, 1},
      {"BudgetZero", {{0.5L, 0.5L}, {1, 1}, {1, 1}, 0}, LotAllocationStatus::BadBudget, 0},
      {"BudgetNotFinite", {{0.5L, 0.5L}, {1, 1}, {1, 1}, kNaN}, LotAllocationStatus::BadBudget, 0},
      {"BudgetBelowEveryLot",
       {{0.5L, 0.5L}, {30, 7}, {10, 100}, 299},
       LotAllocationStatus::BudgetTooSmall,
       0},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LotOrder order = AllocateLots(c.input, {}, kGo);
    EXPECT_EQ(order.status, c.status);
    EXPECT_EQ(order.security, c.security);
    EXPECT_TRUE(order.lots.empty());
  }
  // One lot within the budget is enough to go on.
  const LotOrder order = AllocateLots({{0.6L, 0.4L}, {30, 7}, {10, 100}, 300}, {}, kGo);
  EXPECT_EQ(order.status, LotAllocationStatus::Solved);
  EXPECT_EQ(order.lots, (Lots{1, 0}));
}

TEST(LotAllocation, StopsWhenAsked) {
  const std::atomic<bool> stop{true};
  EXPECT_EQ(AllocateLots(kHandCases[1].input, {}, stop).status, LotAllocationStatus::Stopped);
}

// The least deviation over every order within the budget, each security's lots running over
// the whole range its sign and the budget allow (a sale never beyond what its target sells).
Extended BruteForceDeviation(const LotOrderInput& in) {
  const std::size_t n = in.weights.size();
  std::vector<std::int64_t> lo(n), hi(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Extended cost = in.lots[i] * in.prices[i];
    // Beyond the budget plus every sale's proceeds no long position is affordable; a sale
    // beyond twice its target costs more deviation than all the cash it frees could save.
    Extended sales = 0.0L;
    for (std::size_t j = 0; j < n; ++j)
      if (in.weights[j] < 0) sales += 2.0L * -in.weights[j] * in.budget + in.lots[j] * in.prices[j];
    lo[i] =
        in.weights[i] < 0
            ? static_cast<std::int64_t>(std::floor((2.0L * in.weights[i] * in.budget) / cost)) - 1
            : 0;
    hi[i] =
        in.weights[i] < 0 ? 0 : static_cast<std::int64_t>(std::floor((in.budget + sales) / cost));
  }
  Extended best = std::numeric_limits<Extended>::infinity();
  std::vector<std::int64_t> x(lo);
  while (true) {
    Extended spent = 0.0L;
    for (std::size_t i = 0; i < n; ++i)
      spent += static_cast<Extended>(x[i]) * in.lots[i] * in.prices[i];
    if (spent <= in.budget) best = std::fmin(best, LotDeviation(in, x));
    std::size_t k = 0;
    while (k < n && x[k] == hi[k]) x[k] = lo[k], ++k;
    if (k == n) return best;
    ++x[k];
  }
}

struct GeneratedCase {
  std::string name;
  std::uint32_t securities;
  bool shorts;
  unsigned seed;
  int problems;
};

TEST(LotAllocation, LeastDeviationOfEveryOrder) {
  const std::vector<GeneratedCase> cases = {
      {"TwoLong", 2, false, 11, 40},
      {"ThreeLong", 3, false, 12, 40},
      {"FourLong", 4, false, 13, 25},
      {"ThreeWithShorts", 3, true, 14, 25},
  };
  const std::vector<Extended> lotSizes{1, 10, 100};
  for (const GeneratedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 gen(c.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<std::size_t> pickLot(0, lotSizes.size() - 1);
    for (int p = 0; p < c.problems; ++p) {
      LotOrderInput in;
      in.budget = 1000 + std::floor(4000 * unit(gen));
      Extended sum = 0.0L;
      for (std::uint32_t i = 0; i < c.securities; ++i) {
        const Extended w = c.shorts && i == 0 ? -0.6L * unit(gen) : unit(gen);
        in.weights.push_back(w);
        sum += w;
        in.lots.push_back(lotSizes[pickLot(gen)]);
        // Lots cost from about a twentieth to a half of the budget.
        in.prices.push_back(
            std::round(100 * (0.05 + 0.45 * unit(gen)) * in.budget / in.lots.back()) / 100);
      }
      for (Extended& w : in.weights) w /= sum;
      if (c.shorts && in.weights[0] >= 0) continue;
      SCOPED_TRACE(p);
      const LotOrder order = AllocateLots(in, {}, kGo);
      ASSERT_EQ(order.status, LotAllocationStatus::Solved);
      EXPECT_TRUE(order.proven);
      EXPECT_GE(order.cash, 0.0L);
      for (std::uint32_t i = 0; i < c.securities; ++i)
        EXPECT_TRUE(in.weights[i] < 0 ? order.lots[i] <= 0 : order.lots[i] >= 0);
      EXPECT_TRUE(LongNear(order.deviation, BruteForceDeviation(in), 1e-9L * in.budget));
    }
  }
}

}  // namespace
}  // namespace kelvora::test
