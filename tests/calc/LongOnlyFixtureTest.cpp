// The long-only solver on problems solved by hand: the corners of both branches, portfolios
// between and at corners, the ends of the range, ties and simultaneous events, and refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/FrontierText.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"
#include "support/LocaleEnvironment.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

const std::atomic<bool> kNoStop{false};

using Weights = std::vector<Extended>;
using Indices = std::vector<std::uint32_t>;

constexpr Extended kTolerance = 1e-17L;

struct Problem {
  std::vector<Extended> mu;
  std::vector<Extended> sigma;  // row-major
  std::uint32_t Count() const { return static_cast<std::uint32_t>(mu.size()); }
};

// A corner as worked out by hand; entered and left sorted.
struct HandCorner {
  Extended ret;
  Weights weights;
  Indices entered;
  Indices left;
};

struct HandTarget {
  Extended target;
  Weights weights;
};

struct FixtureCase {
  std::string name;
  Problem problem;
  std::vector<HandCorner> efficient;
  std::vector<HandCorner> inefficient;
  std::vector<HandTarget> targets;

  friend void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }
};

// Asset 3 has the top return but is highly correlated with asset 2 and left out of the
// minimum-variance portfolio: it leaves the held set on the way down.
//   Efficient: {3} -> 2 enters (lambda 5/2) -> 1 enters (7/6) -> 3 leaves (1/3) -> MV.
//   Inefficient: {1} -> 2 enters (1) -> MV (1/2, 1/2, 0).
const Problem kLeaving{{1, 2, 3}, {1, 0, 0, 0, 1, 1.5L, 0, 1.5L, 4}};

// kLeaving with a fourth, independent asset of return 0 that enters exactly where asset 3
// leaves (lambda 1/3): eta(4) = -gamma = -7 (1 - 3 lambda) / 15 on the free set {1, 2, 3}.
const Problem kEnterAndLeave{{1, 2, 3, 0},
                             {1, 0, 0, 0,     //
                              0, 1, 1.5L, 0,  //
                              0, 1.5L, 4, 0,  //
                              0, 0, 0, 1}};

// Assets 3 and 4 tie at the top, 1 and 2 at the bottom. The least-variance long-only mix of
// {3, 4} is asset 3 alone (their unconstrained mix would short 4); that of {1, 2} is
// (4/5, 1/5). Both outside assets then enter on the very same lambda at each end.
const Problem kTies{{1, 1, 2, 2},
                    {1, 0, 0, 0,     //
                     0, 4, 0, 0,     //
                     0, 0, 1, 1.5L,  //
                     0, 0, 1.5L, 4}};

const Weights kTiesMv{4.0L / 9, 1.0L / 9, 4.0L / 9, 0};

const std::vector<FixtureCase> kFixtures = {
    {"OneLeaves",
     kLeaving,
     {{3, {0, 0, 1}, {1, 2}, {}},
      {7.0L / 3, {0, 2.0L / 3, 1.0L / 3}, {0}, {}},
      {5.0L / 3, {1.0L / 3, 2.0L / 3, 0}, {}, {2}},
      {1.5L, {0.5L, 0.5L, 0}, {}, {}}},
     {{1, {1, 0, 0}, {0, 1}, {}}, {1.5L, {0.5L, 0.5L, 0}, {}, {}}},
     // E = 2 is lambda = 3/4 on the free set {1, 2, 3}; E = 1.25 is lambda = 1/2 on {1, 2}.
     {{2, {1.0L / 6, 2.0L / 3, 1.0L / 6}},
      {1.25L, {0.75L, 0.25L, 0}},
      {1, {1, 0, 0}},
      {3, {0, 0, 1}},
      {1.5L, {0.5L, 0.5L, 0}}}},
    {"EnterAndLeaveTogether",
     kEnterAndLeave,
     {{3, {0, 0, 1, 0}, {1, 2}, {}},
      {7.0L / 3, {0, 2.0L / 3, 1.0L / 3, 0}, {0}, {}},
      {5.0L / 3, {1.0L / 3, 2.0L / 3, 0, 0}, {3}, {2}},
      {1, {1.0L / 3, 1.0L / 3, 0, 1.0L / 3}, {}, {}}},
     // Inefficient: {4} -> 1 enters (lambda 1) -> 2 enters (1/3) -> MV.
     {{0, {0, 0, 0, 1}, {0, 3}, {}},
      {1.0L / 3, {1.0L / 3, 0, 0, 2.0L / 3}, {1}, {}},
      {1, {1.0L / 3, 1.0L / 3, 0, 1.0L / 3}, {}, {}}},
     // On {1, 2, 4} E = 1 + 2 lambda (efficient): E = 4/3 is lambda = 1/6; E = 1 - 2 lambda
     // (inefficient): E = 1/2 is lambda = 1/4.
     {{4.0L / 3, {1.0L / 3, 0.5L, 0, 1.0L / 6}}, {0.5L, {1.0L / 3, 1.0L / 12, 0, 7.0L / 12}}}},
    {"TiesAtTopAndBottom",
     kTies,
     {{2, {0, 0, 1, 0}, {0, 1, 2}, {}}, {13.0L / 9, kTiesMv, {}, {}}},
     {{1, {0.8L, 0.2L, 0, 0}, {0, 1, 2}, {}}, {13.0L / 9, kTiesMv, {}, {}}},
     {{2, {0, 0, 1, 0}}, {1, {0.8L, 0.2L, 0, 0}}, {13.0L / 9, kTiesMv}}},
};

// Corners whose weights agree to rounding are one point; their events are merged, so that the
// comparison does not depend on whether rounding put two events on exactly the same lambda.
std::vector<HandCorner> Points(const std::vector<CornerPortfolio>& corners) {
  std::vector<HandCorner> points;
  for (const CornerPortfolio& c : corners) {
    bool same = !points.empty();
    for (std::size_t i = 0; same && i < c.weights.size(); ++i) {
      same = std::fabs(c.weights[i] - points.back().weights[i]) < kTolerance;
    }
    if (!same) points.push_back({c.ret, c.weights, {}, {}});
    HandCorner& p = points.back();
    p.entered.insert(p.entered.end(), c.entered.begin(), c.entered.end());
    p.left.insert(p.left.end(), c.left.begin(), c.left.end());
    std::sort(p.entered.begin(), p.entered.end());
    std::sort(p.left.begin(), p.left.end());
  }
  return points;
}

void ExpectWeights(const Weights& actual, const Weights& expected, const std::string& where) {
  ASSERT_EQ(actual.size(), expected.size()) << where;
  Extended sum = 0.0L;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(LongNear(actual[i], expected[i], 1e-17L)) << where << ", weight " << i;
    EXPECT_GE(actual[i], 0.0L) << where;
    EXPECT_LE(actual[i], 1.0L) << where;
    if (expected[i] == 0.0L) {
      EXPECT_EQ(actual[i], 0.0L) << where << ", weight " << i;
    }
    sum += actual[i];
  }
  EXPECT_LE(std::fabs(sum - 1.0L), 8 * std::numeric_limits<Extended>::epsilon()) << where;
}

Extended Risk(const Problem& p, const Weights& w) {
  Extended variance = 0.0L;
  for (std::uint32_t i = 0; i < p.Count(); ++i) {
    for (std::uint32_t j = 0; j < p.Count(); ++j)
      variance += w[i] * p.sigma[i * p.Count() + j] * w[j];
  }
  return std::sqrt(variance);
}

void ExpectCorners(const std::vector<CornerPortfolio>& actual,
                   const std::vector<HandCorner>& expected, const std::string& branch,
                   const Problem& problem) {
  const std::vector<HandCorner> points = Points(actual);
  ASSERT_EQ(points.size(), expected.size()) << branch;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const std::string where = branch + " corner " + std::to_string(k);
    EXPECT_TRUE(LongNear(points[k].ret, expected[k].ret, 1e-17L)) << where;
    ExpectWeights(points[k].weights, expected[k].weights, where);
    EXPECT_EQ(points[k].entered, expected[k].entered) << where;
    EXPECT_EQ(points[k].left, expected[k].left) << where;
  }
  for (const CornerPortfolio& c : actual) {
    EXPECT_TRUE(LongNear(c.risk, Risk(problem, c.weights), 1e-17L));
  }
  EXPECT_EQ(actual.back().lambda, 0.0L) << branch;
}

class LongOnlyFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LongOnlyFixture, CornersAndTargetsMatchTheHandSolution) {
  const FixtureCase& c = GetParam();
  LongOnlySolver solver(c.problem.Count(), c.problem.mu, c.problem.sigma);
  const LongOnlyFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, LongOnlyStatus::Solved) << LongOnlyMessage(frontier);
  EXPECT_TRUE(LongOnlyMessage(frontier).empty());
  ExpectCorners(frontier.efficient, c.efficient, "efficient", c.problem);
  ExpectCorners(frontier.inefficient, c.inefficient, "inefficient", c.problem);
  // The ends of the branches carry exactly the extreme returns.
  EXPECT_EQ(frontier.efficient.front().ret, frontier.maxReturn);
  EXPECT_EQ(frontier.inefficient.front().ret, frontier.minReturn);

  for (const HandTarget& t : c.targets) {
    const std::string where = "E = " + std::to_string(static_cast<double>(t.target));
    const LongOnlyPortfolio p = solver.PortfolioAt(t.target);
    ASSERT_EQ(p.status, LongOnlyStatus::Solved) << where;
    ExpectWeights(p.weights, t.weights, where);
    EXPECT_TRUE(LongNear(p.ret, t.target, 1e-17L)) << where;
    EXPECT_TRUE(LongNear(p.risk, Risk(c.problem, t.weights), 1e-17L)) << where;
  }
}

// A target equal to a corner's return gives that corner's weights bit for bit.
TEST_P(LongOnlyFixture, TargetAtACornerGivesTheCornerItself) {
  const FixtureCase& c = GetParam();
  LongOnlySolver solver(c.problem.Count(), c.problem.mu, c.problem.sigma);
  const LongOnlyFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, LongOnlyStatus::Solved);
  for (const CornerPortfolio* corner : frontier.ByReturn()) {
    const LongOnlyPortfolio p = solver.PortfolioAt(corner->ret);
    ASSERT_EQ(p.status, LongOnlyStatus::Solved);
    EXPECT_EQ(p.weights, corner->weights);
    // The corner's risk comes from its line, the portfolio's from its weights.
    EXPECT_TRUE(LongNear(p.risk, corner->risk, 1e-18L));
  }
}

std::string FixtureName(const ::testing::TestParamInfo<FixtureCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(HandSolved, LongOnlyFixture, ::testing::ValuesIn(kFixtures), FixtureName);

// With two securities the constraints alone fix the weights: w2 = (E - mu1) / (mu2 - mu1).
// The minimum-variance corner is the unconstrained one, w1 = (s22 - s12) / (s11 + s22 - 2 s12),
// held within [0, 1].
TEST(LongOnlyTwoSecurities, ClosedForm) {
  struct Case {
    std::vector<Extended> sigma;
    Extended mvWeight1;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0, 4}, 0.8L},     // interior minimum variance
      {{1, 1.5L, 1.5L, 4}, 1},  // unconstrained w1 = 1.25: held at asset 1 alone
      {{4, 1.5L, 1.5L, 1}, 0},  // mirror: unconstrained w1 = -0.25, asset 2 alone
      {{0.04L, -0.01L, -0.01L, 0.09L}, 2.0L / 3},
  };
  const std::vector<Extended> mu = {0.5L, 2.5L};
  for (const Case& c : cases) {
    LongOnlySolver solver(2, mu, c.sigma);
    ASSERT_EQ(solver.Solve(kNoStop).status, LongOnlyStatus::Solved);
    const CornerPortfolio& mv = solver.Frontier().efficient.back();
    EXPECT_TRUE(LongNear(mv.weights[0], c.mvWeight1, 1e-17L));
    EXPECT_TRUE(LongNear(mv.ret, solver.Frontier().inefficient.back().ret, 1e-17L));
    for (int k = 0; k <= 16; ++k) {
      const Extended target = 0.5L + 2 * k / 16.0L;
      const Extended w2 = (target - 0.5L) / 2;
      const LongOnlyPortfolio p = solver.PortfolioAt(target);
      ASSERT_EQ(p.status, LongOnlyStatus::Solved);
      EXPECT_TRUE(LongNear(p.weights[1], w2, 1e-17L));
      EXPECT_TRUE(LongNear(p.weights[0] + p.weights[1], 1, 1e-18L));
      const Extended variance =
          (1 - w2) * (1 - w2) * c.sigma[0] + 2 * (1 - w2) * w2 * c.sigma[1] + w2 * w2 * c.sigma[3];
      EXPECT_TRUE(LongNear(p.risk, std::sqrt(variance), 1e-17L));
    }
  }
}

// One security: the frontier is a single point and only its own return is reachable.
TEST(LongOnlyOneSecurity, SinglePoint) {
  LongOnlySolver solver(1, {0.07L}, {0.01L});
  ASSERT_EQ(solver.Solve(kNoStop).status, LongOnlyStatus::Solved);
  EXPECT_EQ(solver.Frontier().ByReturn().size(), 1u);
  const LongOnlyPortfolio p = solver.PortfolioAt(0.07L);
  ASSERT_EQ(p.status, LongOnlyStatus::Solved);
  EXPECT_EQ(p.weights, Weights{1});
  EXPECT_EQ(p.risk, 0.1L);
}

// All returns equal: every corner is the long-only minimum-variance portfolio.
TEST(LongOnlyEqualReturns, AllTiedGivesTheMinimumVariancePortfolio) {
  LongOnlySolver solver(3, {1, 1, 1}, {1, 0, 0, 0, 4, 0, 0, 0, 4});
  ASSERT_EQ(solver.Solve(kNoStop).status, LongOnlyStatus::Solved);
  const LongOnlyPortfolio p = solver.PortfolioAt(1);
  ASSERT_EQ(p.status, LongOnlyStatus::Solved);
  ExpectWeights(p.weights, {4.0L / 6, 1.0L / 6, 1.0L / 6}, "all tied");
}

class LongOnlyRefusal : public test_support::LocaleEnvironmentTest {};

TEST_F(LongOnlyRefusal, TargetOutOfRangeNamesTheRangeWithTheLocaleSeparator) {
  const std::vector<Extended> mu = {0.5L, 2.25L};
  const std::vector<Extended> sigma = {1, 0, 0, 1};
  for (const Extended target : {0.49L, 2.2500001L, std::nanl("")}) {
    const LongOnlyPortfolio p = SolveLongOnly(2, mu, sigma, target, kNoStop);
    EXPECT_EQ(p.status, LongOnlyStatus::TargetOutOfRange);
    EXPECT_EQ(LongOnlyMessage(p),
              "Доходность портфеля вне диапазона [0.5; 2.25], достижимого без коротких продаж");
    EXPECT_EQ(p.minReturn, 0.5L);
    EXPECT_EQ(p.maxReturn, 2.25L);
    EXPECT_TRUE(p.weights.empty());
  }
  SetLocale("ru_RU.UTF-8", nullptr, nullptr);
  EXPECT_EQ(LongOnlyMessage(SolveLongOnly(2, {1.0L / 3, 2}, sigma, 3, kNoStop)),
            "Доходность портфеля вне диапазона [0,3333333333; 2], достижимого без коротких продаж");
}

TEST_F(LongOnlyRefusal, CovarianceRefusedWithItsReason) {
  struct Case {
    std::vector<Extended> sigma;
    LongOnlyStatus status;
    std::string message;
  };
  const std::string notPd =
      "Матрица ковариаций не положительно определена, а расчёт без коротких продаж требует "
      "положительно определённой матрицы";
  const std::vector<Case> cases = {
      {{1, 0, 0, 0, 1, 0.1L, 0, 0.2L, 1},
       LongOnlyStatus::NotSymmetric,
       "Матрица ковариаций несимметрична: элементы (2, 3) и (3, 2) различаются, а расчёт без "
       "коротких продаж требует симметричной матрицы"},
      {{1, 2, 0, 2, 1, 0, 0, 0, 1}, LongOnlyStatus::NotPositiveDefinite, notPd},  // indefinite
      {{1, 1, 0, 1, 1, 0, 0, 0, 1}, LongOnlyStatus::NotPositiveDefinite, notPd},  // singular
      {{1, 0, 0, 0, -1, 0, 0, 0, 1}, LongOnlyStatus::NotPositiveDefinite, notPd},
  };
  for (const Case& c : cases) {
    const LongOnlyPortfolio p = SolveLongOnly(3, {1, 2, 3}, c.sigma, 2, kNoStop);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(LongOnlyMessage(p), c.message);
    EXPECT_TRUE(p.weights.empty());
  }
}

TEST(LongOnlyInput, RoundingLevelAsymmetryIsAccepted) {
  const Extended off = 0.3L;
  const Extended nudged = off * (1 + 1e-15L);
  LongOnlySolver solver(2, {1, 2}, {1, off, nudged, 1});
  EXPECT_EQ(solver.Solve(kNoStop).status, LongOnlyStatus::Solved);
}

TEST(LongOnlyInput, InvalidSizesAndValuesAreRefused) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(SolveLongOnly(0, {}, {}, 0, kNoStop).status, LongOnlyStatus::InvalidSize);
  EXPECT_EQ(SolveLongOnly(2, {1, 2}, {1, 0, 0}, 1, kNoStop).status, LongOnlyStatus::InvalidSize);
  EXPECT_EQ(SolveLongOnly(2, {1, inf}, {1, 0, 0, 1}, 1, kNoStop).status, LongOnlyStatus::NotFinite);
  EXPECT_EQ(SolveLongOnly(2, {1, 2}, {1, std::nanl(""), 0, 1}, 1, kNoStop).status,
            LongOnlyStatus::NotFinite);
}

TEST(LongOnlyStop, SetFlagStopsWithoutAResult) {
  std::atomic<bool> stop{true};
  LongOnlySolver solver(3, kLeaving.mu, kLeaving.sigma);
  const LongOnlyFrontier& frontier = solver.Solve(stop);
  EXPECT_EQ(frontier.status, LongOnlyStatus::Stopped);
  EXPECT_TRUE(frontier.efficient.empty());
  EXPECT_EQ(solver.PortfolioAt(2).status, LongOnlyStatus::Stopped);
}

TEST(LongOnlyText, FrontierTsvListsTheCornersByReturn) {
  LongOnlySolver solver(3, kLeaving.mu, kLeaving.sigma);
  solver.Solve(kNoStop);
  EXPECT_EQ(FrontierTsv(solver.Frontier(), ',', 6),
            "1\t1\t1\t0\t0\n"
            "1,5\t0,707107\t0,5\t0,5\t0\n"
            "1,66667\t0,745356\t0,333333\t0,666667\t0\n"
            "2,33333\t1,24722\t0\t0,666667\t0,333333\n"
            "3\t2\t0\t0\t1\n");
}

}  // namespace
}  // namespace kelvora::test
