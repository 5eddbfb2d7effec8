// Long-only answers keep their word: the check of the constraints and bounds, the second
// solve on a face that mends a missed answer, singular matrices whose targets are met, and
// frontiers that list each portfolio once.

#include <gtest/gtest.h>
#include <atomic>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/BoundedCheck.h"
#include "calc/FaceRefinement.h"
#include "calc/FrontierText.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

const std::atomic<bool> kNoStop{false};

using Weights = std::vector<Extended>;

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// ---- The check ------------------------------------------------------------------------

struct CheckCase {
  const char* name;
  Weights weights;
  Extended target;
  Weights lower;
  TBoundedCheckStatus status;
  std::uint32_t boundSecurity;
};

TEST(BoundedCheck, RefusesWhatMissesAConstraintBeyondRoundingAndNoMore) {
  // Returns 0.1 and 0.2, uncorrelated variances 0.04 and 0.09.
  const Weights mu = {0.1L, 0.2L};
  const Weights cov = {0.04L, 0, 0, 0.09L};
  const Weights zero = {0, 0};
  const Weights upper = {1, 1};
  const CheckCase cases[] = {
      {"exact", {0.25L, 0.75L}, 0.175L, zero, TBoundedCheckStatus::Met, 0},
      // 0.1 and 0.9 are not binary fractions: rounding alone, within the bound.
      {"rounded", {0.1L, 1 - 0.1L}, 0.1L * 0.1L + 0.9L * 0.2L, zero, TBoundedCheckStatus::Met, 0},
      {"sum", {0.25L, 0.75L + 1e-15L}, 0.175L, zero, TBoundedCheckStatus::SumMissed, 0},
      {"return", {0.25L, 0.75L}, 0.175L + 1e-15L, zero, TBoundedCheckStatus::ReturnMissed, 0},
      // Bounds are exact: the least excess counts.
      {"negative", {-1e-30L, 1 + 1e-30L}, 0.2L, zero, TBoundedCheckStatus::BoundsMissed, 0},
      {"above", {0.0L, 1.0L + 0x1p-63L}, 0.2L, zero, TBoundedCheckStatus::BoundsMissed, 1},
      {"general lower", {0.25L, 0.75L}, 0.175L, {0.3L, 0}, TBoundedCheckStatus::BoundsMissed, 0},
      {"not a number", {kNaN, 0.75L}, 0.175L, zero, TBoundedCheckStatus::NotFinite, 0},
  };
  for (const CheckCase& c : cases) {
    const TBoundedCheck check = CheckBoundedAnswer(c.weights, cov, mu, c.target, c.lower, upper);
    EXPECT_EQ(check.status, c.status) << c.name;
    if (c.status == TBoundedCheckStatus::BoundsMissed) {
      EXPECT_EQ(check.boundSecurity, c.boundSecurity) << c.name;
      EXPECT_GT(check.boundExcess, 0.0L) << c.name;
    }
  }
}

// Three securities (returns 0.1, 0.15, 0.2): at E = 0.15 the least-variance weights are
// 15/44, 14/44, 15/44, all inside the bounds (hand-solved from the bordered system).
const Weights kMu3 = {0.1L, 0.15L, 0.2L};
const Weights kCov3 = {0.04L, 0.01L, 0, 0.01L, 0.09L, 0.02L, 0, 0.02L, 0.16L};
const Weights kOptimum3 = {15.0L / 44, 14.0L / 44, 15.0L / 44};

TEST(BoundedCheck, ReportsTheOptimalityConditionsOfTheWeightsBetweenTheirBounds) {
  const Weights zero(3, 0.0L);
  const Weights one(3, 1.0L);
  const TBoundedCheck optimum = CheckBoundedAnswer(kOptimum3, kCov3, kMu3, 0.15L, zero, one);
  EXPECT_TRUE(optimum.Met());
  EXPECT_LT(optimum.multiplierViolation, 1e-17L);
  // (1, -2, 1) keeps sum w and mu'w: the moved weights meet every constraint, and are not
  // the least variance.
  Weights moved = kOptimum3;
  for (std::size_t i = 0; i < 3; ++i) moved[i] += (i == 1 ? -0.02L : 0.01L);
  const TBoundedCheck off = CheckBoundedAnswer(moved, kCov3, kMu3, 0.15L, zero, one);
  EXPECT_TRUE(off.Met());
  EXPECT_GT(off.multiplierViolation, 1e-3L);
}

// ---- The second solve -----------------------------------------------------------------

TEST(FaceRefinement, MendsWeightsThatMissedTheirConstraints) {
  const Weights zero(3, 0.0L);
  const Weights one(3, 1.0L);
  Weights weights = {kOptimum3[0] + 1e-9L, kOptimum3[1], kOptimum3[2] - 3e-9L};
  ASSERT_FALSE(CheckBoundedAnswer(weights, kCov3, kMu3, 0.15L, zero, one).Met());
  ASSERT_TRUE(RefineOnFace(weights, kCov3, kMu3, 0.15L, {0, 1, 2}));
  EXPECT_TRUE(CheckBoundedAnswer(weights, kCov3, kMu3, 0.15L, zero, one).Met());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(LongNear(weights[i], kOptimum3[i], 1e-18L)) << i;
  }
  // Held where it is, security 3 fixes the rest: on the face of 1 and 2 with w3 = 0.5, sum
  // and return leave w1 = 0.5 - w2 and 0.1 w1 + 0.15 w2 = 0.05, so w1 = 0.5, w2 = 0.
  Weights fixed = {0.2L, 0.3L, 0.5L};
  ASSERT_TRUE(RefineOnFace(fixed, kCov3, kMu3, 0.15L, {0, 1}));
  EXPECT_TRUE(LongNear(fixed[0], 0.5L, 1e-18L));
  EXPECT_TRUE(LongNear(fixed[1], 0.0L, 1e-18L));
  EXPECT_EQ(fixed[2], 0.5L);
}

TEST(FaceRefinement, RefusesAFaceThatDoesNotFixTheWeights) {
  struct Case {
    const char* name;
    Weights mu;
    Weights cov;
    std::vector<std::uint32_t> free;
  };
  const Case cases[] = {
      // One security cannot meet two constraints but by chance.
      {"one security", kMu3, kCov3, {1}},
      // Identical securities: their split is not fixed.
      {"identical", {0.1L, 0.1L, 0.2L}, {1, 1, 0, 1, 1, 0, 0, 0, 1}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Weights weights = {0.25L, 0.25L, 0.5L};
    const Weights before = weights;
    EXPECT_FALSE(RefineOnFace(weights, c.cov, c.mu, 0.15L, c.free)) << c.name;
    EXPECT_EQ(weights, before) << c.name;
  }
}

// ---- Singular matrices ----------------------------------------------------------------

struct SingularCase {
  const char* name;
  Weights mu;
  Weights cov;
  Extended target;
  Weights weights;
  Extended risk;
};

// Perfectly correlated securities of equal variance: every mix has the same risk, so the
// minimum-variance portfolio is not unique and each target between its returns is met; and
// securities listed twice.
TEST(LongOnlySingular, PerfectlyCorrelatedSecuritiesMeetTheTarget) {
  const Weights pair = {0.04L, 0.04L, 0.04L, 0.04L};
  // With a third, independent security: the pair's share is 9/13 at least variance
  // (0.04 a^2 + 0.09 (1 - a)^2), and the pair's own split then sets the return.
  const Weights triple = {0.04L, 0.04L, 0, 0.04L, 0.04L, 0, 0, 0, 0.09L};
  const SingularCase cases[] = {
      {"pair at 0.15", {0.1L, 0.2L}, pair, 0.15L, {0.5L, 0.5L}, 0.2L},
      {"pair at 0.125", {0.1L, 0.2L}, pair, 0.125L, {0.75L, 0.25L}, 0.2L},
      {"pair at 0.1", {0.1L, 0.2L}, pair, 0.1L, {1, 0}, 0.2L},
      {"pair at 0.2", {0.1L, 0.2L}, pair, 0.2L, {0, 1}, 0.2L},
      {"triple at 0.15",
       {0.1L, 0.2L, 0.15L},
       triple,
       0.15L,
       {4.5L / 13, 4.5L / 13, 4.0L / 13},
       std::sqrt(4.68L) / 13},
      {"triple at 0.2", {0.1L, 0.2L, 0.15L}, triple, 0.2L, {0, 1, 0}, 0.2L},
      // One security listed twice (the same return, the same covariances) beside an
      // uncorrelated one: half in each, the first half split evenly between the copies.
      {"copies at 0.15",
       {0.1L, 0.1L, 0.2L},
       {0.04L, 0.04L, 0, 0.04L, 0.04L, 0, 0, 0, 0.09L},
       0.15L,
       {0.25L, 0.25L, 0.5L},
       std::sqrt(0.0325L)},
      {"copies at 0.1",
       {0.1L, 0.1L, 0.2L},
       {0.04L, 0.04L, 0, 0.04L, 0.04L, 0, 0, 0, 0.09L},
       0.1L,
       {0.5L, 0.5L, 0},
       0.2L},
  };
  for (const SingularCase& c : cases) {
    const auto n = static_cast<std::uint32_t>(c.mu.size());
    const LongOnlyPortfolio p = SolveLongOnly(n, c.mu, c.cov, c.target, kNoStop);
    ASSERT_EQ(p.status, LongOnlyStatus::Solved) << c.name << ": " << LongOnlyMessage(p);
    EXPECT_TRUE(p.check.Met()) << c.name;
    EXPECT_TRUE(LongNear(p.ret, c.target, 1e-18L)) << c.name;
    EXPECT_TRUE(LongNear(p.risk, c.risk, 1e-17L)) << c.name;
    for (std::size_t i = 0; i < c.weights.size(); ++i) {
      EXPECT_TRUE(LongNear(p.weights[i], c.weights[i], 1e-17L)) << c.name << ", weight " << i;
    }
  }
}

// ---- One row per corner ---------------------------------------------------------------

// Securities 1 and 2 nearly duplicate (2 a hair riskier, with a higher return), condition
// about 1e8: security 2 enters a hair after the minimum-variance corner, and the walks of
// both branches meet that corner at returns a few ulps apart. Before, it was printed three
// times, the last two rows identical.
TEST(LongOnlyFrontierRows, NearDuplicatesGiveEachCornerOnce) {
  const Weights mu = {0.07428556784826706L, 0.0959901926823536L, 0.10536589866235918L};
  const Weights cov = {0.009799488178766901L, 0.009799488178766901L, -0.01058916244036063L,
                       0.009799488178766901L, 0.009799488276761782L, -0.01058916244036063L,
                       -0.01058916244036063L, -0.01058916244036063L, 0.01304782431344797L};
  LongOnlySolver solver(3, mu, cov);
  const LongOnlyFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, LongOnlyStatus::Solved) << LongOnlyMessage(frontier);
  const std::vector<const CornerPortfolio*> corners = frontier.ByReturn();
  // {1}, the minimum-variance {1, 3}, {2, 3}, {3}.
  const std::vector<std::vector<bool>> held = {
      {true, false, false}, {true, false, true}, {false, true, true}, {false, false, true}};
  ASSERT_EQ(corners.size(), held.size()) << FrontierTsv(frontier, '.');
  for (std::size_t k = 0; k < corners.size(); ++k) {
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(corners[k]->weights[i] > 1e-9L, held[k][i]) << "corner " << k << ", " << i;
    }
    if (k > 0) {
      EXPECT_GT(corners[k]->ret, corners[k - 1]->ret) << "corner " << k;
    }
  }
  EXPECT_EQ(corners.front()->ret, mu[0]);
  EXPECT_EQ(corners.back()->ret, mu[2]);
}

}  // namespace
}  // namespace kelvora::test
