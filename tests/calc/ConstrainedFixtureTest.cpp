// The constrained solver on problems solved by hand (Sigma = I, so that every answer is a few
// lines of algebra): bounds and groups that bind, a limited short, a bound and a group binding
// at one corner, the ends of the range and beyond it, the unbounded side, every kind of
// contradiction among the limits, and the long-only limits answered by the long-only solver.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/ConstrainedFrontier.h"
#include "calc/LongOnlyFrontier.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

const std::atomic<bool> kNoStop{false};
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kTolerance = 1e-15L;

using Weights = std::vector<Extended>;
using Limits = std::vector<LimitRef>;

std::vector<Extended> Identity(std::uint32_t n) {
  std::vector<Extended> sigma(static_cast<std::size_t>(n) * n, 0.0L);
  for (std::uint32_t i = 0; i < n; ++i) sigma[i * n + i] = 1.0L;
  return sigma;
}

std::vector<Extended> Returns(std::uint32_t n) {
  std::vector<Extended> mu(n);
  for (std::uint32_t i = 0; i < n; ++i) mu[i] = i + 1;
  return mu;
}

WeightLimits Bounds(Weights lower, Weights upper, std::vector<WeightGroup> groups = {}) {
  return {std::move(lower), std::move(upper), std::move(groups)};
}

struct HandTarget {
  Extended target;
  Weights weights;
  Limits binding;
};

struct HandCase {
  std::string name;
  std::uint32_t n;
  WeightLimits limits;
  Extended minReturn;
  Extended maxReturn;
  std::vector<HandTarget> targets;

  friend void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }
};

constexpr LimitRef Lower(std::uint32_t j) {
  return {LimitKind::SecurityLower, j};
}
constexpr LimitRef Upper(std::uint32_t j) {
  return {LimitKind::SecurityUpper, j};
}
constexpr LimitRef GroupLower(std::uint32_t g) {
  return {LimitKind::GroupLower, g};
}
constexpr LimitRef GroupUpper(std::uint32_t g) {
  return {LimitKind::GroupUpper, g};
}

// With Sigma = I and mu = (1, .., n), the free weights are a + b mu(i) on every face.
const HandCase kCases[] = {
    // Unbounded, the frontier at E = 2.5 is (1/12, 1/3, 7/12): the upper 0.5 of the third binds,
    // leaving (0, 1/2, 1/2); w1 may go down without end, so the range is open upwards.
    {"BoundBinds",
     3,
     Bounds({-kInf, -kInf, -kInf}, {kInf, kInf, 0.5L}),
     -kInf,
     kInf,
     {{2.5L, {0, 0.5L, 0.5L}, {Upper(2)}},
      {3, {-0.5L, 1, 0.5L}, {Upper(2)}},
      {2, {1.0L / 3, 1.0L / 3, 1.0L / 3}, {}}}},
    // At E = 2 the free answer puts 2/3 in {2, 3}; the group's 0.6 binds: (0.4, 0.2, 0.4).
    {"GroupBinds",
     3,
     Bounds({}, {}, {{{1, 2}, -kInf, 0.6L}}),
     -kInf,
     kInf,
     {{2, {0.4L, 0.2L, 0.4L}, {GroupUpper(0)}}}},
    // At E = 2 the first security's 1/3 is below its lower 0.5: (0.5, 0, 0.5).
    {"LowerAboveZeroBinds",
     3,
     Bounds({0.5L, -kInf, -kInf}, {}),
     -kInf,
     kInf,
     {{2, {0.5L, 0, 0.5L}, {Lower(0)}}}},
    // A short of at most 0.2 in each of four: the range is [-0.2, 5.2], its ends all but one
    // security at the short limit; the first reaches it at E = 4, a corner.
    {"LimitedShort",
     4,
     Bounds({-0.2L, -0.2L, -0.2L, -0.2L}, {}),
     -0.2L,
     5.2L,
     {{3.5L, {-0.05L, 0.15L, 0.35L, 0.55L}, {}},
      {4, {-0.2L, 0.1L, 0.4L, 0.7L}, {Lower(0)}},
      {4.2L, {-0.2L, 0, 0.4L, 0.8L}, {Lower(0)}},
      {5.2L, {-0.2L, -0.2L, -0.2L, 1.6L}, {Lower(0), Lower(1), Lower(2)}},
      {-0.2L, {1.6L, -0.2L, -0.2L, -0.2L}, {Lower(1), Lower(2), Lower(3)}}}},
    // At E = 4 the first security reaches its lower -0.2 and {3, 4} its upper 1.1 at once;
    // beyond, both bind: (-0.2, 0.1, 4.4 - E, E - 3.3).
    {"BoundAndGroupAtOneCorner",
     4,
     Bounds({-0.2L, -kInf, -kInf, -kInf}, {}, {{{2, 3}, -kInf, 1.1L}}),
     -kInf,
     kInf,
     {{4, {-0.2L, 0.1L, 0.4L, 0.7L}, {Lower(0), GroupUpper(0)}},
      {4.1L, {-0.2L, 0.1L, 0.3L, 0.8L}, {Lower(0), GroupUpper(0)}}}},
};

class ConstrainedHandSolved : public ::testing::TestWithParam<HandCase> {};

TEST_P(ConstrainedHandSolved, WeightsRangeAndBindingLimits) {
  const HandCase& c = GetParam();
  ConstrainedSolver solver(c.n, Returns(c.n), Identity(c.n), c.limits);
  const ConstrainedFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, ConstrainedStatus::Solved);
  EXPECT_TRUE(LongNear(frontier.minReturn, c.minReturn, kTolerance) ||
              frontier.minReturn == c.minReturn);
  EXPECT_TRUE(LongNear(frontier.maxReturn, c.maxReturn, kTolerance) ||
              frontier.maxReturn == c.maxReturn);
  for (const HandTarget& t : c.targets) {
    const ConstrainedPortfolio p = solver.PortfolioAt(t.target);
    ASSERT_EQ(p.status, ConstrainedStatus::Solved) << "E = " << static_cast<double>(t.target);
    Extended variance = 0.0L;
    for (std::uint32_t i = 0; i < c.n; ++i) {
      EXPECT_TRUE(LongNear(p.weights[i], t.weights[i], kTolerance))
          << "E = " << static_cast<double>(t.target) << ", weight " << i + 1;
      variance += t.weights[i] * t.weights[i];
    }
    EXPECT_TRUE(LongNear(p.risk, std::sqrt(variance), kTolerance));
    EXPECT_TRUE(LongNear(p.ret, t.target, kTolerance));
    EXPECT_EQ(p.binding, t.binding) << "E = " << static_cast<double>(t.target);
  }
  // Out of range only where the range ends.
  if (std::isfinite(c.maxReturn)) {
    EXPECT_EQ(solver.PortfolioAt(c.maxReturn + 1e-9L).status, ConstrainedStatus::TargetOutOfRange);
  }
  EXPECT_EQ(solver.PortfolioAt(std::nanl("")).status, ConstrainedStatus::TargetOutOfRange);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ConstrainedHandSolved, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return param.param.name; });

// The corners by return: strictly increasing, the branch ends at the range's ends, and the
// corner where a bound and a group bind together named with both.
TEST(ConstrainedCorners, SimultaneousEventsShareOneCorner) {
  ConstrainedSolver solver(4, Returns(4), Identity(4),
                           Bounds({-0.2L, -0.2L, -0.2L, -0.2L}, {}, {{{2, 3}, -kInf, 1.1L}}));
  const ConstrainedFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, ConstrainedStatus::Solved);
  const std::vector<ConstrainedCorner>& corners = frontier.byReturn;
  ASSERT_GE(corners.size(), 3u);
  for (std::size_t i = 1; i < corners.size(); ++i) EXPECT_GT(corners[i].ret, corners[i - 1].ret);
  EXPECT_EQ(corners.front().ret, frontier.minReturn);
  EXPECT_EQ(corners.back().ret, frontier.maxReturn);
  const auto at4 = std::find_if(corners.begin(), corners.end(), [](const ConstrainedCorner& c) {
    return std::fabs(c.ret - 4) < 1e-15L;
  });
  ASSERT_NE(at4, corners.end());
  EXPECT_EQ(at4->binding, (Limits{Lower(0), GroupUpper(0)}));
  // Beyond 4, (-0.2, 0.1, 4.4 - E, E - 3.3) until the fourth takes all it can: E = 4.3 with
  // (-0.2, 0.1, 0.1, 1) where the third's lower limit is far; the group holds the top at 4.3
  // plus what the third can still give: (-0.2, 0.1, -0.2, 1.3) at E = 4.6.
  EXPECT_TRUE(LongNear(frontier.maxReturn, 4.6L, kTolerance));
}

struct RefusalCase {
  std::string name;
  WeightLimits limits;
  InfeasibleKind kind;
  Limits named;

  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

const RefusalCase kRefusals[] = {
    {"BoundsCrossed",
     Bounds({0.5L, 0, 0}, {0.4L, 1, 1}),
     InfeasibleKind::BoundsCrossed,
     {Lower(0), Upper(0)}},
    {"LowerSumAboveOne",
     Bounds({0.5L, 0.6L, 0}, {}),
     InfeasibleKind::LowerSumAboveOne,
     {Lower(0), Lower(1), Lower(2)}},
    {"UpperSumBelowOne",
     Bounds({}, {0.3L, 0.3L, 0.3L}),
     InfeasibleKind::UpperSumBelowOne,
     {Upper(0), Upper(1), Upper(2)}},
    {"GroupLimitsCrossed",
     Bounds({}, {}, {{{0, 1}, 0.6L, 0.5L}}),
     InfeasibleKind::GroupLimitsCrossed,
     {GroupLower(0), GroupUpper(0)}},
    {"GroupBelowItsMembers",
     Bounds({0.2L, 0.2L, -kInf}, {}, {{{0, 1}, -kInf, 0.3L}}),
     InfeasibleKind::GroupAgainstMembers,
     {Lower(0), Lower(1), GroupUpper(0)}},
    {"GroupAgainstTheRest",
     Bounds({-kInf, 0.4L, 0}, {}, {{{0}, 0.7L, kInf}}),
     InfeasibleKind::GroupAgainstBudget,
     {Lower(1), Lower(2), GroupLower(0)}},
    {"DisjointGroups",
     Bounds({0, 0, 0}, {}, {{{0}, 0.6L, kInf}, {{1}, 0.6L, kInf}}),
     InfeasibleKind::GroupsConflict,
     {Lower(2), GroupLower(0), GroupLower(1)}},
    {"NestedGroups",
     Bounds({-kInf, 0, -kInf}, {}, {{{0}, 0.7L, kInf}, {{0, 1}, -kInf, 0.5L}}),
     InfeasibleKind::GroupsConflict,
     {Lower(1), GroupLower(0), GroupUpper(1)}},
    // Only a search finds it: w3 >= 0.7 from the first group and the budget, which the
    // second group forbids.
    {"OverlappingGroupsOnlyASearchFinds",
     Bounds({0, 0, 0}, {}, {{{0, 1}, -kInf, 0.3L}, {{1, 2}, -kInf, 0.3L}}),
     InfeasibleKind::General,
     {}},
};

class ConstrainedRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConstrainedRefusal, NamesTheContradiction) {
  const RefusalCase& c = GetParam();
  ConstrainedSolver solver(3, Returns(3), Identity(3), c.limits);
  const ConstrainedFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, ConstrainedStatus::Infeasible);
  EXPECT_EQ(frontier.infeasibility.kind, c.kind);
  if (c.kind != InfeasibleKind::General) {
    EXPECT_EQ(frontier.infeasibility.limits, c.named);
  } else {
    EXPECT_FALSE(frontier.infeasibility.limits.empty());
  }
  EXPECT_EQ(solver.PortfolioAt(2).status, ConstrainedStatus::Infeasible);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConstrainedRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) { return param.param.name; });

TEST(ConstrainedInput, InvalidLimitsAndMatricesAreRefusedWithWhere) {
  const Extended nan = std::nanl("");
  struct Case {
    WeightLimits limits;
    std::vector<Extended> sigma;
    ConstrainedStatus status;
    LimitRef where;
  };
  const std::vector<Extended> indefinite = {1, 2, 0, 2, 1, 0, 0, 0, 1};
  const Case cases[] = {
      {Bounds({0, nan, 0}, {}), Identity(3), ConstrainedStatus::InvalidLimits, Lower(1)},
      {Bounds({}, {1, 1, -kInf}), Identity(3), ConstrainedStatus::InvalidLimits, Upper(2)},
      {Bounds({}, {}, {{{0, 3}, 0, 1}}), Identity(3), ConstrainedStatus::InvalidLimits,
       GroupLower(0)},
      {Bounds({}, {}, {{{1, 1}, 0, 1}}), Identity(3), ConstrainedStatus::InvalidLimits,
       GroupLower(0)},
      {Bounds({}, {}, {{{}, 0, 1}}), Identity(3), ConstrainedStatus::InvalidLimits, GroupLower(0)},
      {Bounds({0, 0, 0}, {0.5L, 0.5L, 0.5L}),
       indefinite,
       ConstrainedStatus::NotPositiveDefinite,
       {}},
      {Bounds({0, 0}, {}), Identity(3), ConstrainedStatus::InvalidSize, {}},
  };
  for (const Case& c : cases) {
    ConstrainedSolver solver(3, Returns(3), c.sigma, c.limits);
    const ConstrainedFrontier& frontier = solver.Solve(kNoStop);
    EXPECT_EQ(frontier.status, c.status);
    if (c.status == ConstrainedStatus::InvalidLimits) {
      EXPECT_EQ(frontier.invalidLimit, c.where);
    }
  }
}

TEST(ConstrainedStop, SetFlagStopsWithoutAResult) {
  const std::atomic<bool> stop{true};
  ConstrainedSolver solver(3, Returns(3), Identity(3), Bounds({-0.1L, -0.1L, -0.1L}, {}));
  EXPECT_EQ(solver.Solve(stop).status, ConstrainedStatus::Stopped);
  EXPECT_TRUE(solver.Frontier().byReturn.empty());
  EXPECT_EQ(solver.PortfolioAt(2).status, ConstrainedStatus::Stopped);
}

// Lower 0 and upper 1 (or none) with no group are the long-only problem: its solver's very
// bits, corners and refusals.
TEST(ConstrainedLongOnly, LongOnlyLimitsGiveTheLongOnlyBits) {
  std::mt19937_64 random(26);
  std::normal_distribution<double> normal;
  const std::uint32_t n = 12;
  std::vector<Extended> factors(n * 3);
  for (Extended& f : factors) f = normal(random) * 0.1;
  std::vector<Extended> sigma(n * n);
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) {
      Extended x = i == j ? 0.01L : 0.0L;
      for (std::uint32_t k = 0; k < 3; ++k) x += factors[i * 3 + k] * factors[j * 3 + k];
      sigma[i * n + j] = x;
    }
  }
  std::vector<Extended> mu(n);
  for (Extended& m : mu) m = 0.05L + 0.1L * std::fabs(normal(random));
  LongOnlySolver longOnly(n, mu, sigma);
  ASSERT_EQ(longOnly.Solve(kNoStop).status, LongOnlyStatus::Solved);
  for (const WeightLimits& limits :
       {Bounds(Weights(n, 0.0L), Weights(n, 1.0L)), Bounds(Weights(n, 0.0L), {})}) {
    ConstrainedSolver solver(n, mu, sigma, limits);
    const ConstrainedFrontier& frontier = solver.Solve(kNoStop);
    ASSERT_EQ(frontier.status, ConstrainedStatus::Solved);
    const std::vector<const CornerPortfolio*> corners = longOnly.Frontier().ByReturn();
    ASSERT_EQ(frontier.byReturn.size(), corners.size());
    for (std::size_t k = 0; k < corners.size(); ++k) {
      EXPECT_EQ(frontier.byReturn[k].weights, corners[k]->weights);
    }
    for (const Extended target :
         {longOnly.Frontier().minReturn, 0.1L, longOnly.Frontier().maxReturn}) {
      const LongOnlyPortfolio expected = longOnly.PortfolioAt(target);
      const ConstrainedPortfolio p = solver.PortfolioAt(target);
      ASSERT_EQ(p.status, ConstrainedStatus::Solved);
      EXPECT_EQ(p.weights, expected.weights);
      EXPECT_EQ(p.risk, expected.risk);
    }
    EXPECT_EQ(solver.PortfolioAt(1).status, ConstrainedStatus::TargetOutOfRange);
  }
}

}  // namespace
}  // namespace kelvora::test
