// The constrained solver's answers over generated problems (N = 2 .. 100, groups overlapping
// and not, well and badly conditioned): every answer meets its limits, the budget and the
// target; it is stationary with multipliers of the right sign on exactly the limits it says
// bind; and its risk is never below the unconstrained risk, nor below the long-only risk
// where the limits are tighter than long-only.

#include <gtest/gtest.h>

#include <Eigen/Cholesky>
#include <Eigen/Dense>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/ConstrainedFrontier.h"
#include "calc/LongOnlyFrontier.h"

namespace kelvora::test {
namespace {

const std::atomic<bool> kNoStop{false};
using Matrix = Eigen::Matrix<Extended, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<Extended, Eigen::Dynamic, 1>;
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kEpsilon = std::numeric_limits<Extended>::epsilon();

struct PropertyCase {
  std::string name;
  std::uint32_t n;
  std::uint32_t groups;
  bool overlapping;
  int log10Condition;
  bool shorts;  // lower limits below zero; else every lower >= 0 (tighter than long-only)
  unsigned seed;

  friend void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }
};

struct Generated {
  Matrix sigma;
  Vector mu;
  WeightLimits limits;
  Extended condition;
};

Generated Generate(const PropertyCase& c) {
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
  Generated g;
  g.sigma = q * eigen.asDiagonal() * q.transpose();
  g.sigma = ((g.sigma + g.sigma.transpose()) / 2).eval();
  g.condition = eigen.maxCoeff() / eigen.minCoeff();
  g.mu.resize(n);
  for (Eigen::Index i = 0; i < n; ++i) g.mu(i) = 0.01L + 0.19L * uniform(random);

  // A portfolio the limits let through, and limits around it.
  Vector point(n);
  Extended sum = 0.0L;
  for (Eigen::Index i = 0; i < n; ++i) sum += point(i) = -std::log(uniform(random) + 1e-12);
  for (Eigen::Index i = 0; i < n; ++i) {
    point(i) = c.shorts ? point(i) / sum * 1.3L - 0.3L / n : point(i) / sum;
  }
  g.limits.lower.resize(n);
  g.limits.upper.resize(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    const double pick = uniform(random);
    g.limits.lower[i] = pick < 0.3 ? (c.shorts ? -kInf : 0.0L)
                        : c.shorts ? std::min(point(i), 0.0L) - 0.1L * uniform(random)
                                   : std::max(0.0L, point(i) - 0.05L * uniform(random));
    g.limits.upper[i] = uniform(random) < 0.4 ? kInf : point(i) + 0.2L * uniform(random);
  }
  for (std::uint32_t k = 0; k < c.groups; ++k) {
    WeightGroup group;
    for (std::uint32_t i = 0; i < c.n; ++i) {
      const bool in = c.overlapping ? uniform(random) < 0.3 : i % c.groups == k;
      if (in) group.members.push_back(i);
    }
    if (group.members.empty()) group.members.push_back(k % c.n);
    Extended total = 0.0L;
    for (const std::uint32_t j : group.members) total += point(j);
    const double pick = uniform(random);
    if (pick < 0.7) group.lower = total - 0.05L * uniform(random);
    if (pick > 0.3) group.upper = total + 0.05L * uniform(random);
    g.limits.groups.push_back(group);
  }
  return g;
}

std::vector<Extended> ToStd(const Matrix& m) {
  std::vector<Extended> v(static_cast<std::size_t>(m.size()));
  for (Eigen::Index i = 0; i < m.rows(); ++i) {
    for (Eigen::Index j = 0; j < m.cols(); ++j) v[i * m.cols() + j] = m(i, j);
  }
  return v;
}

// The least risk under the budget and the target alone.
Extended FreeRisk(const Generated& g, Extended target) {
  const Eigen::Index n = g.mu.size();
  Matrix a(n, 2);
  a.col(0).setOnes();
  a.col(1) = g.mu;
  const Eigen::LDLT<Matrix> ldlt(g.sigma);
  const Matrix sa = ldlt.solve(a);
  Vector rhs(2);
  rhs << 1, target;
  const Vector w = sa * (a.transpose() * sa).ldlt().solve(rhs);
  return std::sqrt(w.dot(g.sigma * w));
}

class ConstrainedProperties : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(ConstrainedProperties, AnswersMeetTheirOptimalityConditions) {
  const PropertyCase& c = GetParam();
  const Generated g = Generate(c);
  const std::vector<Extended> mu(g.mu.data(), g.mu.data() + g.mu.size());
  ConstrainedSolver solver(c.n, mu, ToStd(g.sigma), g.limits);
  const ConstrainedFrontier& frontier = solver.Solve(kNoStop);
  ASSERT_EQ(frontier.status, ConstrainedStatus::Solved);
  LongOnlySolver longOnly(c.n, mu, ToStd(g.sigma));
  ASSERT_EQ(longOnly.Solve(kNoStop).status, LongOnlyStatus::Solved);

  // Corners' returns, the midpoints between them and the range's ends (or a step beyond the
  // last corner where the range is open).
  std::vector<Extended> targets;
  const std::vector<ConstrainedCorner>& corners = frontier.byReturn;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    targets.push_back(corners[k].ret);
    if (k + 1 < corners.size()) targets.push_back((corners[k].ret + corners[k + 1].ret) / 2);
  }
  if (!std::isfinite(frontier.maxReturn)) targets.push_back(corners.back().ret + 0.05L);
  if (!std::isfinite(frontier.minReturn)) targets.push_back(corners.front().ret - 0.05L);

  // Rounding grows with Sigma's condition: the walk's products, updated over many corners
  // without a fresh factorisation, carry up to about 1e5 cond eps.
  const Extended tolerance = 1e5L * kEpsilon * std::max<Extended>(g.condition, 1e2L);
  const Extended scale = g.sigma.cwiseAbs().maxCoeff();
  for (const Extended target : targets) {
    const ConstrainedPortfolio p = solver.PortfolioAt(target);
    ASSERT_EQ(p.status, ConstrainedStatus::Solved) << static_cast<double>(target);
    const Vector w = Eigen::Map<const Vector>(p.weights.data(), c.n);
    // Feasible: the budget, the target, every bound (kept exactly) and every group.
    // Weights far beyond 0..1 (a long tail of shorts) carry their rounding in proportion.
    const Extended size = std::max<Extended>(1, w.cwiseAbs().sum());
    EXPECT_LT(std::fabs(w.sum() - 1), tolerance * size) << size;
    EXPECT_LT(std::fabs(g.mu.dot(w) - target), tolerance * size);
    for (std::uint32_t i = 0; i < c.n; ++i) {
      EXPECT_GE(w(i), g.limits.lower[i]);
      EXPECT_LE(w(i), g.limits.upper[i]);
    }
    std::vector<Extended> groupSums;
    for (const WeightGroup& group : g.limits.groups) {
      Extended s = 0.0L;
      for (const std::uint32_t j : group.members) s += w(j);
      EXPECT_GT(s, group.lower - tolerance);
      EXPECT_LT(s, group.upper + tolerance);
      groupSums.push_back(s);
    }
    // Stationarity on the limits said to bind: Sigma w = gamma 1 + delta mu + sum nu a, by
    // least squares; each binding limit holds as an equality and its multiplier has the sign
    // that keeps it binding.
    Matrix a(c.n, 2 + p.binding.size());
    a.col(0).setOnes();
    a.col(1) = g.mu;
    for (std::size_t k = 0; k < p.binding.size(); ++k) {
      const LimitRef& limit = p.binding[k];
      a.col(2 + k).setZero();
      if (limit.kind == LimitKind::SecurityLower || limit.kind == LimitKind::SecurityUpper) {
        a(limit.index, 2 + k) = 1;
        const Extended bound = limit.kind == LimitKind::SecurityLower ? g.limits.lower[limit.index]
                                                                      : g.limits.upper[limit.index];
        EXPECT_EQ(w(limit.index), bound);
      } else {
        const WeightGroup& group = g.limits.groups[limit.index];
        for (const std::uint32_t j : group.members) a(j, 2 + k) = 1;
        const Extended bound = limit.kind == LimitKind::GroupLower ? group.lower : group.upper;
        EXPECT_LT(std::fabs(groupSums[limit.index] - bound), tolerance);
      }
    }
    const Vector grad = g.sigma * w;
    const Eigen::ColPivHouseholderQR<Matrix> qr(a);
    const Vector nu = qr.solve(grad);
    EXPECT_LT((a * nu - grad).cwiseAbs().maxCoeff(), tolerance * scale)
        << "E = " << static_cast<double>(target);
    // A lower limit's multiplier is >= 0, an upper one's <= 0 (the budget's and the target's
    // have either sign); where the binding limits' rows are dependent the multipliers are not
    // unique and the sign says nothing.
    for (std::size_t k = 0; qr.rank() == a.cols() && k < p.binding.size(); ++k) {
      const bool lower = p.binding[k].kind == LimitKind::SecurityLower ||
                         p.binding[k].kind == LimitKind::GroupLower;
      const Extended m = lower ? nu(2 + k) : -nu(2 + k);
      EXPECT_GT(m, -tolerance * scale * (1 + std::fabs(nu(1))))
          << "E = " << static_cast<double>(target) << ", binding limit " << k;
    }
    // Never below the risk of looser problems.
    EXPECT_GE(p.risk, FreeRisk(g, target) * (1 - tolerance));
    if (!c.shorts) {
      const LongOnlyPortfolio free = longOnly.PortfolioAt(target);
      if (free.status == LongOnlyStatus::Solved) {
        EXPECT_GE(p.risk, free.risk * (1 - tolerance));
      }
    }
  }
}

std::vector<PropertyCase> Cases() {
  std::vector<PropertyCase> cases;
  unsigned seed = 2600;
  for (const std::uint32_t n : {2u, 5u, 12u, 30u, 60u, 100u}) {
    for (const int condition : {2, 8}) {
      for (const bool shorts : {false, true}) {
        const std::uint32_t groups = n < 5 ? 1 : std::min<std::uint32_t>(10, n / 3);
        for (const bool overlapping : {false, true}) {
          cases.push_back({"N" + std::to_string(n) + "Cond" + std::to_string(condition) +
                               (shorts ? "Shorts" : "LongOnly") +
                               (overlapping ? "Overlapping" : "Disjoint"),
                           n, groups, overlapping, condition, shorts, seed++});
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Generated, ConstrainedProperties, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace kelvora::test
