// The long-only solver over generated problems (N = 2 .. 100, well and badly conditioned,
// some with many equal returns), checked by conditions any optimum must meet, computed here
// without the solver's own formulas:
// - the KKT conditions at every corner and at targets in between: on the held securities
//   (Sigma w)(i) = lambda mu(i) + gamma; on the others the multiplier (Sigma w)(j) - lambda
//   mu(j) - gamma is not negative;
// - the risk is never below the unconstrained minimum risk at the same return (Eigen solve),
//   and where the unconstrained weights are all in [0, 1] the two portfolios are the same.

#include <gtest/gtest.h>
#include <atomic>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/QR>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"

namespace kelvora::test {
namespace {

const std::atomic<bool> kNoStop{false};

using Matrix = Eigen::Matrix<Extended, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<Extended, Eigen::Dynamic, 1>;

constexpr Extended kEpsilon = std::numeric_limits<Extended>::epsilon();
// Targets halfway between every fifth pair of adjacent corners, next to random ones.
constexpr std::size_t kMidpointStride = 5;

struct GeneratedCase {
  std::string name;
  std::uint32_t n;
  int log10Condition;   // Sigma's eigenvalues span 10^-log10Condition .. 1
  bool roundedReturns;  // returns on a 1e-2 grid: many equal returns
  unsigned seed;

  friend void PrintTo(const GeneratedCase& c, std::ostream* os) { *os << c.name; }
};

struct Generated {
  Matrix sigma;
  Vector mu;
  Extended condition;
};

// Sigma = Q diag(e) Q' with a random orthogonal Q and eigenvalues e log-spread over the
// requested span (its ends included), scaled to variances of a few percent.
Generated Generate(const GeneratedCase& c) {
  std::mt19937_64 random(c.seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform;
  const Eigen::Index n = c.n;
  Matrix gauss(n, n);
  for (Eigen::Index i = 0; i < n; ++i) {
    for (Eigen::Index j = 0; j < n; ++j) gauss(i, j) = normal(random);
  }
  const Matrix q = Eigen::HouseholderQR<Matrix>(gauss).householderQ();
  Vector eigen(n);
  for (Eigen::Index k = 0; k < n; ++k) {
    const double u = k == 0 ? 0.0 : k == n - 1 ? 1.0 : uniform(random);
    eigen(k) = 0.04L * std::pow(10.0L, -static_cast<Extended>(c.log10Condition) * u);
  }
  Matrix sigma = q * eigen.asDiagonal() * q.transpose();
  sigma = ((sigma + sigma.transpose()) / 2).eval();
  Vector mu(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    const Extended m = 0.01L + 0.19L * static_cast<Extended>(uniform(random));
    mu(i) = c.roundedReturns ? std::round(m * 100) / 100 : m;
  }
  return {sigma, mu, eigen.maxCoeff() / eigen.minCoeff()};
}

std::vector<Extended> ToStd(const Matrix& m) {
  std::vector<Extended> v(static_cast<std::size_t>(m.size()));
  for (Eigen::Index i = 0; i < m.rows(); ++i) {
    for (Eigen::Index j = 0; j < m.cols(); ++j) v[i * m.cols() + j] = m(i, j);
  }
  return v;
}

Vector ToEigen(const std::vector<Extended>& v) {
  return Eigen::Map<const Vector>(v.data(), static_cast<Eigen::Index>(v.size()));
}

// The largest violation of the KKT conditions at w, relative to the largest element of Sigma:
// an error dw in the weights (sum |w| = 1) moves Sigma w by at most that times sum |dw|, so the
// violation of a correct answer is its weights' error, which Sigma's condition bounds. With the
// held returns all equal, lambda is any value that keeps every multiplier non-negative:
// the violation is then how far the tightest pair of bounds on lambda cross.
Extended KktViolation(const Generated& g, const Vector& w) {
  const Vector grad = g.sigma * w;
  const Extended scale = g.sigma.cwiseAbs().maxCoeff();
  std::vector<Eigen::Index> held;
  std::vector<Eigen::Index> zero;
  for (Eigen::Index i = 0; i < w.size(); ++i) (w(i) > 0 ? held : zero).push_back(i);

  Extended meanMu = 0.0L;
  Extended meanGrad = 0.0L;
  for (const Eigen::Index i : held) {
    meanMu += g.mu(i);
    meanGrad += grad(i);
  }
  meanMu /= static_cast<Extended>(held.size());
  meanGrad /= static_cast<Extended>(held.size());
  Extended sxx = 0.0L;
  Extended sxy = 0.0L;
  for (const Eigen::Index i : held) {
    sxx += (g.mu(i) - meanMu) * (g.mu(i) - meanMu);
    sxy += (g.mu(i) - meanMu) * (grad(i) - meanGrad);
  }
  Extended violation = 0.0L;
  if (sxx > 0.0L) {
    const Extended lambda = sxy / sxx;
    const Extended gamma = meanGrad - lambda * meanMu;
    for (const Eigen::Index i : held) {
      violation = std::max(violation, std::fabs(grad(i) - lambda * g.mu(i) - gamma));
    }
    for (const Eigen::Index j : zero) {
      violation = std::max(violation, -(grad(j) - lambda * g.mu(j) - gamma));
    }
    return violation / scale;
  }
  // eta(j) = grad(j) - meanGrad - lambda (mu(j) - meanMu) >= 0 bounds lambda on one side.
  for (const Eigen::Index i : held) violation = std::max(violation, std::fabs(grad(i) - meanGrad));
  Extended low = -std::numeric_limits<Extended>::infinity();
  Extended high = std::numeric_limits<Extended>::infinity();
  for (const Eigen::Index j : zero) {
    const Extended slack = grad(j) - meanGrad;
    const Extended dm = g.mu(j) - meanMu;
    if (dm > 0) {
      high = std::min(high, slack / dm);
    } else if (dm < 0) {
      low = std::max(low, slack / dm);
    } else {
      violation = std::max(violation, -slack);
    }
  }
  // Crossed bounds: the most negative multiplier at the lambda between them.
  if (low > high) {
    const Extended lambda = (low + high) / 2;
    for (const Eigen::Index j : zero) {
      violation = std::max(violation, -(grad(j) - meanGrad - lambda * (g.mu(j) - meanMu)));
    }
  }
  return violation / scale;
}

// Minimum variance with sum w = 1 and mu'w = E only, from Sigma^-1 1 and Sigma^-1 mu.
class TUnconstrained {
 public:
  explicit TUnconstrained(const Generated& g) : g_(g) {
    const Eigen::LDLT<Matrix> ldlt(g.sigma);
    const Vector ones = Vector::Ones(g.mu.size());
    x1_ = ldlt.solve(ones);
    xm_ = ldlt.solve(g.mu);
    a_ = ones.dot(x1_);
    b_ = ones.dot(xm_);
    c_ = g.mu.dot(xm_);
  }
  Vector WeightsAt(Extended target) const {
    return ((c_ - target * b_) * x1_ + (target * a_ - b_) * xm_) / (a_ * c_ - b_ * b_);
  }
  Extended RiskOf(const Vector& w) const { return std::sqrt(w.dot(g_.sigma * w)); }

 private:
  const Generated& g_;
  Vector x1_;
  Vector xm_;
  Extended a_ = 0.0L;
  Extended b_ = 0.0L;
  Extended c_ = 0.0L;
};

class LongOnlyProperties : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(LongOnlyProperties, OptimalAtCornersAndBetween) {
  const GeneratedCase& c = GetParam();
  const Generated g = Generate(c);
  std::vector<Extended> mu(g.mu.data(), g.mu.data() + g.mu.size());
  LongOnlySolver solver(c.n, mu, ToStd(g.sigma));
  const LongOnlyFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, LongOnlyStatus::Solved) << LongOnlyMessage(frontier);

  // Rounding in the corner walk grows with Sigma's condition and with N.
  const Extended tolerance = 64 * static_cast<Extended>(c.n) * g.condition * kEpsilon;

  std::vector<Extended> targets = {frontier.minReturn, frontier.maxReturn};
  const auto corners = frontier.ByReturn();
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const CornerPortfolio& corner = *corners[k];
    if (k > 0) {
      EXPECT_GE(corner.ret, corners[k - 1]->ret - tolerance) << "corner " << k;
    }
    const Vector w = ToEigen(corner.weights);
    EXPECT_LE(KktViolation(g, w), tolerance) << "corner " << k;
    // A corner's risk comes from its line, 1/1'b + lambda^2 beta's, whose rounding is first
    // order in the error of the walk's inverse (the quadratic form of the weights is second
    // order at an optimum): a wider margin, still scaled by the condition.
    EXPECT_LE(std::fabs(corner.risk - std::sqrt(w.dot(g.sigma * w))), 64 * tolerance * corner.risk)
        << "corner " << k;
    if (k % kMidpointStride == 0 && k + 1 < corners.size()) {
      targets.push_back((corner.ret + corners[k + 1]->ret) / 2);
    }
  }
  std::mt19937_64 random(c.seed + 1);
  std::uniform_real_distribution<double> uniform;
  for (int k = 0; k < 16; ++k) {
    targets.push_back(frontier.minReturn + (frontier.maxReturn - frontier.minReturn) *
                                               static_cast<Extended>(uniform(random)));
  }

  const TUnconstrained unconstrained(g);
  int interior = 0;
  for (const Extended target : targets) {
    const LongOnlyPortfolio p = solver.PortfolioAt(target);
    ASSERT_EQ(p.status, LongOnlyStatus::Solved);
    EXPECT_TRUE(p.check.Met()) << "E = " << static_cast<double>(target);
    const Vector w = ToEigen(p.weights);
    EXPECT_GE(w.minCoeff(), 0.0L);
    EXPECT_LE(w.maxCoeff(), 1.0L);
    EXPECT_LE(std::fabs(w.sum() - 1), 4 * static_cast<Extended>(c.n) * kEpsilon);
    EXPECT_LE(std::fabs(p.ret - target), tolerance * g.mu.cwiseAbs().maxCoeff());
    EXPECT_LE(KktViolation(g, w), tolerance) << "E = " << static_cast<double>(target);

    const Vector uw = unconstrained.WeightsAt(target);
    const Extended risk = unconstrained.RiskOf(uw);
    EXPECT_GE(p.risk, risk * (1 - tolerance)) << "E = " << static_cast<double>(target);
    if (uw.minCoeff() >= -tolerance) {
      ++interior;
      EXPECT_LE((w - uw).cwiseAbs().maxCoeff(), tolerance) << "E = " << static_cast<double>(target);
      EXPECT_LE(std::fabs(p.risk - risk), tolerance * risk);
    }
  }
  // Problems of two securities are always interior: the constraints fix the weights.
  if (c.n == 2) {
    EXPECT_EQ(interior, static_cast<int>(targets.size()));
  }
}

// One target's answer walks only part of the frontier; it must still be the whole frontier's
// answer to the last bit: at every corner's return (where the walk's stop is decided), halfway
// between corners, at both ends, just past them and at random targets.
TEST_P(LongOnlyProperties, OneTargetAnswerIsTheWholeFrontiersBitForBit) {
  const GeneratedCase& c = GetParam();
  const Generated g = Generate(c);
  const std::vector<Extended> mu(g.mu.data(), g.mu.data() + g.mu.size());
  const std::vector<Extended> sigma = ToStd(g.sigma);
  LongOnlySolver whole(c.n, mu, sigma);
  const LongOnlyFrontier& frontier = whole.Solve(kNoStop);
  ASSERT_EQ(frontier.status, LongOnlyStatus::Solved);
  const Extended span = frontier.maxReturn - frontier.minReturn;
  std::vector<Extended> targets = {frontier.minReturn, frontier.maxReturn,
                                   frontier.maxReturn + span / 8, frontier.minReturn - span / 8};
  const auto corners = frontier.ByReturn();
  for (std::size_t k = 0; k < corners.size(); ++k) {
    targets.push_back(corners[k]->ret);
    if (k + 1 < corners.size()) targets.push_back((corners[k]->ret + corners[k + 1]->ret) / 2);
  }
  std::mt19937_64 random(c.seed + 2);
  std::uniform_real_distribution<double> uniform;
  for (int k = 0; k < 8; ++k) {
    targets.push_back(frontier.minReturn + span * static_cast<Extended>(uniform(random)));
  }
  for (const Extended target : targets) {
    const LongOnlyPortfolio expected = whole.PortfolioAt(target);
    LongOnlySolver one(c.n, mu, sigma);
    const LongOnlyPortfolio p = one.SolveAt(target, kNoStop);
    ASSERT_EQ(p.status, expected.status) << "E = " << static_cast<double>(target);
    EXPECT_TRUE(p.weights == expected.weights) << "E = " << static_cast<double>(target);
    EXPECT_EQ(p.ret, expected.ret) << "E = " << static_cast<double>(target);
    EXPECT_EQ(p.risk, expected.risk) << "E = " << static_cast<double>(target);
    EXPECT_EQ(p.refined, expected.refined) << "E = " << static_cast<double>(target);
  }
}

// Two near-duplicate securities (the same covariances, variance and return a relative 1e-8
// and 1e-12 apart) in an otherwise random problem, condition about 1e8: the events of the pair
// fall a hair apart, and rounding can put the walks' corners out of order there. The frontier
// still lists every portfolio once by strictly increasing return, and every target between
// two corners is met to the check's bound.
TEST(LongOnlyNearDuplicates, OneRowPerPortfolioAndEveryTargetMet) {
  for (unsigned seed = 0; seed < 24; ++seed) {
    const std::uint32_t n = 3 + seed % 12;
    Generated g = Generate({"", n, 2, false, 1000 + seed});
    for (Eigen::Index j = 0; j < g.sigma.rows(); ++j) g.sigma(1, j) = g.sigma(j, 1) = g.sigma(0, j);
    g.sigma(1, 1) = g.sigma(0, 0) * (1 + 1e-8L);
    g.mu(1) = g.mu(0) * (1 + 1e-12L);
    std::vector<Extended> mu(g.mu.data(), g.mu.data() + g.mu.size());
    LongOnlySolver solver(n, mu, ToStd(g.sigma));
    const LongOnlyFrontier& frontier = solver.Solve(kNoStop);
    ASSERT_EQ(frontier.status, LongOnlyStatus::Solved) << LongOnlyMessage(frontier);
    const auto corners = frontier.ByReturn();
    EXPECT_EQ(corners.front()->ret, frontier.minReturn) << "seed " << seed;
    EXPECT_EQ(corners.back()->ret, frontier.maxReturn) << "seed " << seed;
    for (std::size_t k = 1; k < corners.size(); ++k) {
      EXPECT_GT(corners[k]->ret, corners[k - 1]->ret) << "seed " << seed << ", corner " << k;
      const Vector step = ToEigen(corners[k]->weights) - ToEigen(corners[k - 1]->weights);
      EXPECT_GT(step.cwiseAbs().maxCoeff(), 0x1p-32L) << "seed " << seed << ", corner " << k;
      const LongOnlyPortfolio p = solver.PortfolioAt((corners[k]->ret + corners[k - 1]->ret) / 2);
      ASSERT_EQ(p.status, LongOnlyStatus::Solved) << LongOnlyMessage(p);
      EXPECT_TRUE(p.check.Met()) << "seed " << seed << ", corner " << k;
      EXPECT_FALSE(p.refined) << "seed " << seed << ", corner " << k;
    }
  }
}

std::vector<GeneratedCase> Cases() {
  std::vector<GeneratedCase> cases;
  unsigned seed = 12;
  for (const std::uint32_t n : {2u, 3u, 5u, 10u, 25u, 50u, 100u}) {
    for (const int log10Condition : {1, 8}) {
      for (const bool rounded : {false, true}) {
        cases.push_back({"N" + std::to_string(n) + "_Cond1e" + std::to_string(log10Condition) +
                             (rounded ? "_EqualReturns" : ""),
                         n, log10Condition, rounded, seed++});
      }
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<GeneratedCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Generated, LongOnlyProperties, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace kelvora::test
