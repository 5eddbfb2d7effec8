// The tangency portfolio and the portfolio at a target risk on problems solved by hand (two and
// three securities), unconstrained, long-only and under weight limits, with the degenerate
// cases each answer has; the riskless securities set aside and the capital market line.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "calc/CapitalMarketLine.h"
#include "calc/ConstrainedBranch.h"
#include "calc/ConstrainedFrontier.h"
#include "calc/FrontierBasis.h"
#include "calc/LongOnlyBranch.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/RiskFreeSetting.h"
#include "calc/RisklessSecurities.h"
#include "calc/Tangency.h"
#include "calc/TargetRisk.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

using Weights = std::vector<Extended>;

constexpr Extended kTolerance = 1e-15L;

enum class Question { Tangency, TargetRisk };

struct HandCase {
  std::string name;
  Weights mu;
  Weights sigma;  // row-major
  Question question;
  bool longOnly;
  Extended value;  // the rate, or the risk
  RiskFreeStatus status;
  Weights weights;  // expected when solved
  Extended ret;     // expected when solved
  Extended risk;    // expected when solved; the limit named otherwise
};

RiskFreePortfolio Answer(const HandCase& c) {
  const std::atomic<bool> stop{false};
  const auto n = static_cast<std::uint32_t>(c.mu.size());
  if (!c.longOnly) {
    const FrontierBasis basis = SolveFrontierBasis(n, c.mu, c.sigma, stop);
    return c.question == Question::Tangency ? TangencyOfBasis(basis, c.value)
                                            : TargetRiskOfBasis(basis, c.value);
  }
  LongOnlySolver solver(n, c.mu, c.sigma);
  const EfficientBranch branch =
      LongOnlyEfficientBranch(solver.Solve(std::atomic<bool>{false}), n, c.sigma);
  return c.question == Question::Tangency ? TangencyOnBranch(branch, c.value, stop)
                                          : TargetRiskOnBranch(branch, c.value, stop);
}

// Two uncorrelated securities, returns 0.1 and 0.2, variances 0.04 and 0.09: the frontier is
// w = (1 - a, a), E = 0.1 + 0.1 a, sigma^2 = 0.04 (1 - a)^2 + 0.09 a^2; the minimum variance at
// a = 4/13, sigma0^2 = 4.68 / 169. For r = 0.05 the tangency weights are proportional to
// V^-1 (m - r 1) = (1.25, 5/3): (3/7, 4/7). Risk sqrt(0.0592) is reached at a = 0.8.
const Weights kMu2 = {0.1L, 0.2L};
const Weights kSigma2 = {0.04L, 0.0L, 0.0L, 0.09L};
const Weights kEqualMu2 = {0.1L, 0.1L};
const Extended kE0 = 1.7L / 13.0L;
const Extended kSigma0 = std::sqrt(4.68L) / 13.0L;

// Three uncorrelated securities, returns 0.1, 0.2, 0.05, variances 0.04, 0.09, 0.04, r = 0.06:
// unconstrained, V^-1 (m - r 1) = (1, 14/9, -1/4), weights (36, 56, -9) / 83; long-only the
// third stays out (its excess return is negative and it is uncorrelated): (9, 14, 0) / 23.
const Weights kMu3 = {0.1L, 0.2L, 0.05L};
const Weights kSigma3 = {0.04L, 0, 0, 0, 0.09L, 0, 0, 0, 0.04L};

std::vector<HandCase> HandCases() {
  const auto s = [](Extended variance) { return std::sqrt(variance); };
  return {
      {"TangencyTwo",
       kMu2,
       kSigma2,
       Question::Tangency,
       false,
       0.05L,
       RiskFreeStatus::Solved,
       {3.0L / 7, 4.0L / 7},
       1.1L / 7,
       s(1.8L) / 7},
      {"TangencyTwoLongOnly",
       kMu2,
       kSigma2,
       Question::Tangency,
       true,
       0.05L,
       RiskFreeStatus::Solved,
       {3.0L / 7, 4.0L / 7},
       1.1L / 7,
       s(1.8L) / 7},
      {"TangencyThreeShortsTheThird",
       kMu3,
       kSigma3,
       Question::Tangency,
       false,
       0.06L,
       RiskFreeStatus::Solved,
       {36.0L / 83, 56.0L / 83, -9.0L / 83},
       (3.6L + 11.2L - 0.45L) / 83,
       s(36 * 36 * 0.04L + 56 * 56 * 0.09L + 81 * 0.04L) / 83},
      {"TangencyThreeLongOnlyBetweenCorners",
       kMu3,
       kSigma3,
       Question::Tangency,
       true,
       0.06L,
       RiskFreeStatus::Solved,
       {9.0L / 23, 14.0L / 23, 0},
       3.7L / 23,
       s(20.88L) / 23},
      // A rate at the vertex return: the line from it only approaches the asymptote.
      {"RateAtVertex",
       kMu2,
       kSigma2,
       Question::Tangency,
       false,
       kE0,
       RiskFreeStatus::RateNotBelowMinimumVariance,
       {},
       0,
       kE0},
      {"RateAboveVertex",
       kMu2,
       kSigma2,
       Question::Tangency,
       false,
       0.15L,
       RiskFreeStatus::RateNotBelowMinimumVariance,
       {},
       0,
       kE0},
      // Long-only, a rate above the vertex still has an answer: the branch ends at 0.2 with a
      // finite slope. On (1 - a, a) the ratio (0.1 a - 0.05) / sigma(a) is stationary only at
      // a = -0.8, so on [4/13, 1] it peaks at the branch's end.
      {"RateAboveVertexLongOnly",
       kMu2,
       kSigma2,
       Question::Tangency,
       true,
       0.15L,
       RiskFreeStatus::Solved,
       {0, 1},
       0.2L,
       0.3L},
      {"RateAtHighestReturnLongOnly",
       kMu2,
       kSigma2,
       Question::Tangency,
       true,
       0.2L,
       RiskFreeStatus::RateNotBelowMaximumReturn,
       {},
       0,
       0.2L},
      // Equal returns: the frontier is the minimum-variance portfolio (9/13, 4/13).
      {"EqualReturnsBelowRate",
       kEqualMu2,
       kSigma2,
       Question::Tangency,
       false,
       0.05L,
       RiskFreeStatus::Solved,
       {9.0L / 13, 4.0L / 13},
       0.1L,
       kSigma0},
      {"EqualReturnsAtRate",
       kEqualMu2,
       kSigma2,
       Question::Tangency,
       false,
       0.1L,
       RiskFreeStatus::RateNotBelowMinimumVariance,
       {},
       0,
       0.1L},
      {"EqualReturnsLongOnly",
       kEqualMu2,
       kSigma2,
       Question::Tangency,
       true,
       0.05L,
       RiskFreeStatus::Solved,
       {9.0L / 13, 4.0L / 13},
       0.1L,
       kSigma0},
      {"TargetRiskTwo",
       kMu2,
       kSigma2,
       Question::TargetRisk,
       false,
       s(0.0592L),
       RiskFreeStatus::Solved,
       {0.2L, 0.8L},
       0.18L,
       s(0.0592L)},
      {"TargetRiskTwoLongOnly",
       kMu2,
       kSigma2,
       Question::TargetRisk,
       true,
       s(0.0592L),
       RiskFreeStatus::Solved,
       {0.2L, 0.8L},
       0.18L,
       s(0.0592L)},
      // Above the riskiest security: unconstrained shorts the first (a = 1.5 at sigma^2 =
      // 0.04 * 0.25 + 0.09 * 2.25), long-only stops at the highest return.
      {"TargetRiskAboveTopShorts",
       kMu2,
       kSigma2,
       Question::TargetRisk,
       false,
       s(0.2125L),
       RiskFreeStatus::Solved,
       {-0.5L, 1.5L},
       0.25L,
       s(0.2125L)},
      {"TargetRiskAboveTopLongOnly",
       kMu2,
       kSigma2,
       Question::TargetRisk,
       true,
       s(0.2125L),
       RiskFreeStatus::Solved,
       {0, 1},
       0.2L,
       0.3L},
      {"TargetRiskBelowMinimum",
       kMu2,
       kSigma2,
       Question::TargetRisk,
       false,
       0.16L,
       RiskFreeStatus::RiskBelowMinimum,
       {},
       0,
       kSigma0},
      {"TargetRiskBelowMinimumLongOnly",
       kMu2,
       kSigma2,
       Question::TargetRisk,
       true,
       0.16L,
       RiskFreeStatus::RiskBelowMinimum,
       {},
       0,
       kSigma0},
      {"TargetRiskNotANumber",
       kMu2,
       kSigma2,
       Question::TargetRisk,
       false,
       std::nanl(""),
       RiskFreeStatus::RiskBelowMinimum,
       {},
       0,
       kSigma0},
      // Equal returns: any risk from the minimum up gives the minimum-variance portfolio.
      {"TargetRiskEqualReturns",
       kEqualMu2,
       kSigma2,
       Question::TargetRisk,
       false,
       0.25L,
       RiskFreeStatus::Solved,
       {9.0L / 13, 4.0L / 13},
       0.1L,
       kSigma0},
      {"TargetRiskThreeLongOnly",
       kMu3,
       kSigma3,
       Question::TargetRisk,
       true,
       s(0.0592L),
       RiskFreeStatus::Solved,
       {0.2L, 0.8L, 0},
       0.18L,
       s(0.0592L)},
  };
}

class HandSolved : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandSolved, MatchesTheHandSolution) {
  const HandCase& c = GetParam();
  const RiskFreePortfolio answer = Answer(c);
  ASSERT_EQ(answer.status, c.status);
  if (c.status != RiskFreeStatus::Solved) {
    EXPECT_TRUE(LongNear(answer.limit, c.risk, kTolerance));
    EXPECT_TRUE(answer.weights.empty());
    return;
  }
  ASSERT_EQ(answer.weights.size(), c.weights.size());
  for (std::size_t i = 0; i < c.weights.size(); ++i) {
    EXPECT_TRUE(LongNear(answer.weights[i], c.weights[i], kTolerance)) << "weight " << i + 1;
  }
  EXPECT_TRUE(LongNear(answer.ret, c.ret, kTolerance));
  EXPECT_TRUE(LongNear(answer.risk, c.risk, kTolerance));
}

INSTANTIATE_TEST_SUITE_P(RiskFree, HandSolved, ::testing::ValuesIn(HandCases()),
                         [](const auto& param) { return param.param.name; });

// Under weight limits (kMu3, kSigma3, r = 0.06). With the third security kept from shorting
// alone, the branch ends along the tail where it is out and the first two are unbounded: the
// tangency lies on that tail, the two securities' own, (9, 14, 0) / 23, and from a rate at or
// above their minimum-variance return E0 the Sharpe ratio only approaches the tail's
// asymptote (refused, naming E0). With no shorts and at most half in the second, that limit
// binds and the third comes back in: on the face w2 = 1/2, w3 = x the ratio
// (0.09 - 0.05 x) / sqrt(0.0325 - 0.04 x + 0.08 x^2) peaks at x = 7/248, between two corners.
struct LimitedCase {
  std::string name;
  WeightLimits limits;
  Question question;
  Extended value;  // the rate, or the risk
  RiskFreeStatus status;
  Weights weights;  // expected when solved
  Extended ret;     // expected when solved
  Extended risk;    // expected when solved; the limit named otherwise
};

RiskFreePortfolio Answer(const LimitedCase& c) {
  const std::atomic<bool> stop{false};
  ConstrainedSolver solver(3, kMu3, kSigma3, c.limits);
  const EfficientBranch branch = ConstrainedEfficientBranch(solver.Solve(stop), 3, kSigma3);
  return c.question == Question::Tangency ? TangencyOnBranch(branch, c.value, stop)
                                          : TargetRiskOnBranch(branch, c.value, stop);
}

std::vector<LimitedCase> LimitedCases() {
  constexpr Extended kNone = std::numeric_limits<Extended>::infinity();
  const WeightLimits thirdLong{{-kNone, -kNone, 0}, {}, {}};
  const WeightLimits halfInSecond{{0, 0, 0}, {kNone, 0.5L, kNone}, {}};
  const Extended x = 7.0L / 248;
  return {
      {"TangencyOnTheTail",
       thirdLong,
       Question::Tangency,
       0.06L,
       RiskFreeStatus::Solved,
       {9.0L / 23, 14.0L / 23, 0},
       3.7L / 23,
       std::sqrt(20.88L) / 23},
      {"RateAboveTheTailVertex",
       thirdLong,
       Question::Tangency,
       0.14L,
       RiskFreeStatus::RateNotBelowTailVertex,
       {},
       0,
       kE0},
      {"TargetRiskOnTheTail",
       thirdLong,
       Question::TargetRisk,
       std::sqrt(0.0592L),
       RiskFreeStatus::Solved,
       {0.2L, 0.8L, 0},
       0.18L,
       std::sqrt(0.0592L)},
      {"TangencyBetweenCorners",
       halfInSecond,
       Question::Tangency,
       0.06L,
       RiskFreeStatus::Solved,
       {0.5L - x, 0.5L, x},
       0.15L - 0.05L * x,
       std::sqrt(0.0325L - 0.04L * x + 0.08L * x * x)},
      {"RateAtTheHighestReturn",
       halfInSecond,
       Question::Tangency,
       0.15L,
       RiskFreeStatus::RateNotBelowMaximumReturn,
       {},
       0,
       0.15L},
  };
}

class LimitedHandSolved : public ::testing::TestWithParam<LimitedCase> {};

TEST_P(LimitedHandSolved, MatchesTheHandSolution) {
  constexpr Extended kLimitedTolerance = 1e-14L;
  const LimitedCase& c = GetParam();
  const RiskFreePortfolio answer = Answer(c);
  ASSERT_EQ(answer.status, c.status);
  if (c.status != RiskFreeStatus::Solved) {
    EXPECT_TRUE(LongNear(answer.limit, c.risk, kLimitedTolerance));
    return;
  }
  ASSERT_EQ(answer.weights.size(), c.weights.size());
  for (std::size_t i = 0; i < c.weights.size(); ++i) {
    EXPECT_TRUE(LongNear(answer.weights[i], c.weights[i], kLimitedTolerance)) << "weight " << i + 1;
  }
  EXPECT_TRUE(LongNear(answer.ret, c.ret, kLimitedTolerance));
  EXPECT_TRUE(LongNear(answer.risk, c.risk, kLimitedTolerance));
}

INSTANTIATE_TEST_SUITE_P(RiskFree, LimitedHandSolved, ::testing::ValuesIn(LimitedCases()),
                         [](const auto& param) { return param.param.name; });

// The minimum risk a refusal names, asked for again, is the minimum-variance portfolio: near
// the vertex the weights move with the square root of the excess risk, so only the minimum
// as computed (not a hand value a few ulps off) pins them.
TEST(RiskFreeTargetRisk, TheMinimumNamedIsTheMinimumVariancePortfolio) {
  for (const bool longOnly : {false, true}) {
    HandCase c{"", kMu2, kSigma2, Question::TargetRisk, longOnly, 0.0L, {}, {}, 0, 0};
    const RiskFreePortfolio refused = Answer(c);
    ASSERT_EQ(refused.status, RiskFreeStatus::RiskBelowMinimum);
    EXPECT_TRUE(LongNear(refused.limit, kSigma0, kTolerance));
    c.value = refused.limit;
    const RiskFreePortfolio answer = Answer(c);
    ASSERT_EQ(answer.status, RiskFreeStatus::Solved) << longOnly;
    EXPECT_TRUE(LongNear(answer.weights[0], 9.0L / 13, kTolerance)) << longOnly;
    EXPECT_TRUE(LongNear(answer.ret, kE0, kTolerance)) << longOnly;
    EXPECT_TRUE(LongNear(answer.risk, kSigma0, kTolerance)) << longOnly;
  }
}

TEST(RiskFreeTangency, StoppedBeforeTheSearchGivesNothing) {
  const std::atomic<bool> stop{true};
  LongOnlySolver solver(3, kMu3, kSigma3);
  const EfficientBranch branch =
      LongOnlyEfficientBranch(solver.Solve(std::atomic<bool>{false}), 3, kSigma3);
  EXPECT_EQ(TangencyOnBranch(branch, 0.06L, stop).status, RiskFreeStatus::Stopped);
  EXPECT_EQ(TargetRiskOnBranch(branch, 0.25L, stop).status, RiskFreeStatus::Stopped);
}

TEST(RiskFreeTangency, NoFrontierWithoutAPositiveDefiniteMatrix) {
  const std::atomic<bool> stop{false};
  const Weights zeroPivot = {0, 0, 0, 0.09L};
  EXPECT_EQ(TangencyOfBasis(SolveFrontierBasis(2, kMu2, zeroPivot, stop), 0.05L).status,
            RiskFreeStatus::NoFrontier);
  EXPECT_EQ(TangencyOnBranch(EfficientBranch{}, 0.05L, stop).status, RiskFreeStatus::NoFrontier);
  EXPECT_EQ(TargetRiskOnBranch(EfficientBranch{}, 0.5L, stop).status, RiskFreeStatus::NoFrontier);
}

TEST(RiskFreeSharpe, RatioOrNotANumber) {
  EXPECT_TRUE(LongNear(SharpeRatio(0.15L, 0.5L, 0.05L), 0.2L, 1e-18L));
  EXPECT_TRUE(std::isnan(SharpeRatio(0.15L, 0.0L, 0.05L)));
  EXPECT_TRUE(std::isnan(SharpeRatio(0.15L, 0.5L, std::nanl(""))));
}

// Cash (a zero row and column) set aside and put back, and the capital market line through
// the two-security tangency (3/7, 4/7) at r = 0.05: half its risk is half of it in cash.
TEST(RisklessSecurities, SetAsideAndPutBack) {
  const Weights cov = {0.04L, 0, 0, 0, 0, 0, 0, 0, 0.09L};
  const RisklessSplit split = SplitRiskless(3, cov);
  EXPECT_EQ(split.riskless, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(split.risky, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(RiskyCovariance(split, cov), kSigma2);
  EXPECT_EQ(RiskyReturns(split, Weights{0.1L, 0.05L, 0.2L}), kMu2);
  EXPECT_EQ(ExpandWeights(split, Weights{0.25L, 0.5L}, 0.25L), (Weights{0.25L, 0.25L, 0.5L}));
  // A variance of zero with a covariance that is not: not riskless (and no matrix at all).
  EXPECT_TRUE(SplitRiskless(2, Weights{0.04L, 0.01L, 0.01L, 0}).riskless.empty());

  const std::atomic<bool> stop{false};
  const RiskFreePortfolio tangency =
      TangencyOfBasis(SolveFrontierBasis(2, kMu2, kSigma2, stop), 0.05L);
  const LineMix half = OnCapitalMarketLine(tangency, 0.05L, tangency.risk / 2);
  EXPECT_TRUE(LongNear(half.riskless, 0.5L, kTolerance));
  EXPECT_TRUE(LongNear(half.risky.weights[0], 1.5L / 7, kTolerance));
  EXPECT_TRUE(LongNear(half.risky.ret, 0.05L + (1.1L / 7 - 0.05L) / 2, kTolerance));
  // Borrowing: twice the risk puts -1 in cash.
  EXPECT_TRUE(LongNear(OnCapitalMarketLine(tangency, 0.05L, 2 * tangency.risk).riskless, -1.0L,
                       kTolerance));
}

// Cash (security 2: return 0.05, a zero row and column) beside the two securities above: its
// return is the rate, the tangency portfolio holds none of it, and a target risk below the
// tangency's sigma_T = sqrt(1.8) / 7 lies on the capital market line; long-only, a risk above
// it lies on the risky branch (here its top, security 3 alone).
TEST(RiskFreeSetting, CashIsTheRateAndTheLine) {
  const Weights mu = {0.1L, 0.05L, 0.2L};
  const Weights cov = {0.04L, 0, 0, 0, 0, 0, 0, 0, 0.09L};
  const Extended sigmaT = std::sqrt(1.8L) / 7;
  struct Case {
    const char* name;
    std::optional<Extended> rate;
    RiskFreeQuestion question;
    bool longOnly;
    Extended risk;
    RiskFreeStatus status;
    Weights weights;
  };
  const Case cases[] = {
      {"tangency",
       std::nullopt,
       RiskFreeQuestion::Tangency,
       false,
       0,
       RiskFreeStatus::Solved,
       {3.0L / 7, 0, 4.0L / 7}},
      {"tangency long-only",
       std::nullopt,
       RiskFreeQuestion::Tangency,
       true,
       0,
       RiskFreeStatus::Solved,
       {3.0L / 7, 0, 4.0L / 7}},
      {"half the tangency's risk",
       0.05L,
       RiskFreeQuestion::TargetRisk,
       false,
       sigmaT / 2,
       RiskFreeStatus::Solved,
       {1.5L / 7, 0.5L, 2.0L / 7}},
      {"half long-only",
       std::nullopt,
       RiskFreeQuestion::TargetRisk,
       true,
       sigmaT / 2,
       RiskFreeStatus::Solved,
       {1.5L / 7, 0.5L, 2.0L / 7}},
      {"borrowing",
       std::nullopt,
       RiskFreeQuestion::TargetRisk,
       false,
       2 * sigmaT,
       RiskFreeStatus::Solved,
       {6.0L / 7, -1, 8.0L / 7}},
      {"beyond the tangency long-only",
       std::nullopt,
       RiskFreeQuestion::TargetRisk,
       true,
       0.3L,
       RiskFreeStatus::Solved,
       {0, 0, 1}},
      {"another rate",
       0.04L,
       RiskFreeQuestion::Tangency,
       false,
       0,
       RiskFreeStatus::RisklessRateConflict,
       {}},
  };
  const std::atomic<bool> stop{false};
  for (const Case& c : cases) {
    const RiskFreeSetting setting = SettleRiskFree(3, mu, cov, c.rate);
    RiskFreePortfolio answer;
    if (c.longOnly) {
      LongOnlySolver solver(2, setting.riskyReturns, setting.riskyCov);
      const EfficientBranch branch =
          LongOnlyEfficientBranch(solver.Solve(std::atomic<bool>{false}), 2, setting.riskyCov);
      answer = AnswerOnBranch(setting, branch, c.question, c.risk, stop);
    } else {
      answer = AnswerUnconstrained(setting, c.question, c.risk, stop);
    }
    ASSERT_EQ(answer.status, c.status) << c.name;
    if (c.status == RiskFreeStatus::RisklessRateConflict) {
      EXPECT_EQ(answer.conflict, 1u);
      EXPECT_EQ(answer.limit, 0.04L);
      continue;
    }
    ASSERT_EQ(answer.weights.size(), 3u) << c.name;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(LongNear(answer.weights[i], c.weights[i], kTolerance)) << c.name << ' ' << i;
    }
  }
  // Without cash and without a rate only the target risk has an answer.
  const RiskFreeSetting none = SettleRiskFree(2, kMu2, kSigma2, std::nullopt);
  EXPECT_EQ(AnswerUnconstrained(none, RiskFreeQuestion::Tangency, 0, stop).status,
            RiskFreeStatus::NoRate);
  EXPECT_EQ(AnswerUnconstrained(none, RiskFreeQuestion::TargetRisk, 0.25L, stop).status,
            RiskFreeStatus::Solved);
}

}  // namespace
}  // namespace kelvora::test
