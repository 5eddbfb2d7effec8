// Risk contributions on problems worked out by hand, their sum on ill-scaled generated ones,
// and the refusals.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/RiskContributions.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

using Values = std::vector<Extended>;

struct HandCase {
  std::string name;
  Values cov;  // row-major
  Values weights;
  Values vw;      // V w by hand
  Values shares;  // percent of the variance by hand
  Extended variance;
  Extended diversification;  // NaN when some weight is negative
  Extended effective;
};

const Values kThree{0.04L, 0.01L, 0, 0.01L, 0.09L, 0.02L, 0, 0.02L, 0.16L};
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

const std::vector<HandCase> kHandCases = {
    // The least-risk portfolio at E = 0.15 of the three-security example: w = (15, 14, 15) / 44,
    // V w = (0.74, 1.71, 2.68) / 44, w'V w = 171 / 4400.
    {"ThreeSecurityAnswer",
     kThree,
     {15.0L / 44, 14.0L / 44, 15.0L / 44},
     {0.74L / 44, 1.71L / 44, 2.68L / 44},
     {1110.0L / 75.24L, 2394.0L / 75.24L, 4020.0L / 75.24L},
     171.0L / 4400,
     (15 * 0.2L + 14 * 0.3L + 15 * 0.4L) / 44,
     1936.0L / 646},
    // The third security is not held: it adds no risk, though adding it would (V w)_3 = 0.01.
    {"ZeroWeightContributesNothing",
     kThree,
     {0.5L, 0.5L, 0},
     {0.025L, 0.05L, 0.01L},
     {100.0L / 3, 200.0L / 3, 0},
     0.0375L,
     0.25L,
     2},
    // A short sale: the measures of spread are left undefined.
    {"ShortSale",
     kThree,
     {-0.5L, 1, 0.5L},
     {-0.01L, 0.095L, 0.1L},
     {10.0L / 3, 190.0L / 3, 100.0L / 3},
     0.15L,
     kNaN,
     kNaN},
};

std::string CaseName(const ::testing::TestParamInfo<HandCase>& info) {
  return info.param.name;
}

class HandContributions : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandContributions, MatchTheHandSolution) {
  const HandCase& c = GetParam();
  const std::atomic<bool> stop{false};
  const RiskContributions r =
      ComputeRiskContributions(c.weights, RowMajorCovariance(c.cov, 3), stop);
  ASSERT_EQ(r.status, RiskContributionsStatus::Solved);
  const Extended sigma = std::sqrt(c.variance);
  EXPECT_TRUE(LongNear(r.variance, c.variance, 1e-19L));
  EXPECT_TRUE(LongNear(r.risk, sigma, 1e-19L));
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(LongNear(r.marginal[i], c.vw[i] / sigma, 1e-18L));
    EXPECT_TRUE(LongNear(r.contribution[i], c.weights[i] * c.vw[i] / sigma, 1e-18L));
    EXPECT_TRUE(LongNear(r.varianceShare[i], c.shares[i], 1e-16L));
    if (c.weights[i] == 0) {
      EXPECT_EQ(r.contribution[i], 0.0L);
    }
  }
  EXPECT_EQ(r.longOnly, !std::isnan(c.diversification));
  if (r.longOnly) {
    EXPECT_TRUE(LongNear(r.diversificationRatio, c.diversification / sigma, 1e-17L));
    EXPECT_TRUE(LongNear(r.effectiveCount, c.effective, 1e-17L));
  } else {
    EXPECT_TRUE(std::isnan(r.diversificationRatio));
    EXPECT_TRUE(std::isnan(r.effectiveCount));
  }
}

INSTANTIATE_TEST_SUITE_P(Contributions, HandContributions, ::testing::ValuesIn(kHandCases),
                         CaseName);

// Large offsetting positions and variances of very different size: the contributions cancel
// to sigma, and their sum still lands within a few units of rounding of it.
TEST(RiskContributions, SumToTheRiskWhereTermsCancel) {
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const std::atomic<bool> stop{false};
  for (int trial = 0; trial < 50; ++trial) {
    const std::uint32_t n = 2 + static_cast<std::uint32_t>(trial % 40);
    // V = L L' with rows of very different scale, so it is positive definite.
    Values l(n * n, 0.0L);
    for (std::uint32_t i = 0; i < n; ++i) {
      const Extended scale = std::pow(10.0L, 3 * unit(rng));
      for (std::uint32_t j = 0; j <= i; ++j) l[i * n + j] = scale * unit(rng);
      l[i * n + i] += scale;
    }
    Values cov(n * n, 0.0L);
    for (std::uint32_t i = 0; i < n; ++i)
      for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t k = 0; k < n; ++k) cov[i * n + j] += l[i * n + k] * l[j * n + k];
    Values w(n);
    Extended sum = 0;
    for (std::uint32_t i = 0; i + 1 < n; ++i) sum += w[i] = 1e4L * unit(rng);
    w[n - 1] = 1 - sum;
    const RiskContributions r = ComputeRiskContributions(w, RowMajorCovariance(cov, n), stop);
    ASSERT_EQ(r.status, RiskContributionsStatus::Solved) << trial;
    EXPECT_LE(std::fabs(r.sumMiss), 64 * std::numeric_limits<Extended>::epsilon()) << trial;
    Extended shares = 0;
    for (const Extended s : r.varianceShare) shares += s;
    EXPECT_NEAR(static_cast<double>(shares), 100.0, 1e-9) << trial;
  }
}

struct RefusalCase {
  std::string name;
  Values cov;
  Values weights;
  bool stop;
  RiskContributionsStatus status;
};

constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

TEST(RiskContributions, RefuseWhatHasNoContributions) {
  const std::vector<RefusalCase> cases = {
      {"NoWeights", {}, {}, false, RiskContributionsStatus::InvalidSize},
      {"Stopped", kThree, {0.5L, 0.5L, 0}, true, RiskContributionsStatus::Stopped},
      {"InfiniteWeight", kThree, {kInf, 0, 0}, false, RiskContributionsStatus::NotFinite},
      {"NaNCell", {1, kNaN, kNaN, 1}, {0.5L, 0.5L}, false, RiskContributionsStatus::NotFinite},
      // A riskless holding: w'V w = 0 and no marginal risk is defined.
      {"Riskless", {0, 0, 0, 1}, {1, 0}, false, RiskContributionsStatus::ZeroRisk},
      // V = [[1, 2], [2, 1]] is indefinite; w = (-1, 2) gives w'V w = -3.
      {"Indefinite", {1, 2, 2, 1}, {-1, 2}, false, RiskContributionsStatus::NegativeVariance},
  };
  for (const RefusalCase& c : cases) {
    const std::atomic<bool> stop{c.stop};
    const auto n = static_cast<std::uint32_t>(c.weights.size());
    const RiskContributions r =
        ComputeRiskContributions(c.weights, RowMajorCovariance(c.cov, n), stop);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(r.contribution.empty()) << c.name;
  }
}

// The variance sees only V's symmetric part; the lower triangle is never read.
TEST(RiskContributions, ReadTheUpperTriangleOnly) {
  const Values upper{0.04L, 0.01L, 0, 0.09L};  // V(2, 1) = 0 as written
  const Values symmetric{0.04L, 0.01L, 0.01L, 0.09L};
  const std::atomic<bool> stop{false};
  const Values w{0.3L, 0.7L};
  const RiskContributions a = ComputeRiskContributions(w, RowMajorCovariance(upper, 2), stop);
  const RiskContributions b = ComputeRiskContributions(w, RowMajorCovariance(symmetric, 2), stop);
  EXPECT_EQ(a.contribution, b.contribution);
}

}  // namespace
}  // namespace kelvora::test
