// Equal expected returns: the target cannot choose a portfolio. At the common return the
// answer is the minimum-variance portfolio, elsewhere there is none; returns that differ by
// more than the rounding of reading them, however little, define a constraint that the answer
// meets. Expected values are solved by hand (fractions) or follow from the two constraints
// alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CalcTestSupport.h"
#include "calc/ClosedForm.h"
#include "calc/NoSolutionText.h"
#include "platform/Synchronizer.h"

namespace kelvora {
namespace {

using Rows = std::vector<std::vector<Extended>>;

struct Inputs {
  Rows v;  // v[i][j] = V[i][j]
  std::vector<Extended> returns;
  Extended target;
};

ClosedFormResult Solve(const Inputs& p) {
  return test::SolveOnRows(p.v, p.returns, p.target);
}

// V scaled by `vScale`, returns and target by `mScale`: the decision must not move.
Inputs Scaled(Inputs p, Extended vScale, Extended mScale) {
  for (auto& row : p.v) {
    for (Extended& x : row) x *= vScale;
  }
  for (Extended& m : p.returns) m *= mScale;
  p.target *= mScale;
  return p;
}

const Rows kDiagonal2 = {{0.04L, 0}, {0, 0.09L}};
const Rows kThree = {{0.04L, 0.01L, 0}, {0.01L, 0.09L, 0.02L}, {0, 0.02L, 0.16L}};
// Powers of two: every sum below is exact, so the denominator is known exactly.
const Rows kBinary2 = {{0.0625L, 0}, {0, 0.25L}};
const Extended kX = 0.125L;

struct DegenerateCase {
  std::string name;
  Inputs problem;
  ClosedFormStatus status;
  std::vector<Extended> weights;  // expected, when the status has weights
  Extended risk;
  Extended commonReturn;  // expected, for the two equal-returns statuses

  friend void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }
};

// Relative to the expected value, or absolute near zero.
bool Close(Extended actual, Extended expected) {
  return std::fabs(actual - expected) <= 1e-15L * std::fmax(1.0L, std::fabs(expected));
}

class DegenerateReturnsTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateReturnsTest, GivesStatusAndResult) {
  const DegenerateCase& c = GetParam();
  const ClosedFormResult r = Solve(c.problem);
  ASSERT_EQ(r.status, c.status) << "spread " << r.degeneracy.spread << ", bound "
                                << r.degeneracy.bound;
  const bool equalReturns = c.status == ClosedFormStatus::MinimumVariance ||
                            c.status == ClosedFormStatus::DegenerateReturns;
  if (equalReturns) {
    EXPECT_LE(r.degeneracy.spread, r.degeneracy.bound);
    EXPECT_TRUE(Close(r.commonReturn, c.commonReturn)) << r.commonReturn;
  } else {
    EXPECT_GT(r.degeneracy.spread, r.degeneracy.bound);
  }
  ASSERT_EQ(r.weights.size(), c.weights.size());
  for (std::size_t i = 0; i < c.weights.size(); ++i) {
    EXPECT_TRUE(Close(r.weights[i], c.weights[i])) << "weight " << i << ": " << r.weights[i];
  }
  if (r.HasWeights()) {
    EXPECT_TRUE(Close(r.risk, c.risk)) << r.risk;
  } else {
    EXPECT_EQ(r.risk, -1.0L);
  }
}

// Returns 2^-31 apart: far beyond the rounding of reading them (2^-64 here), though A*C - B2*B2
// (2^-56) is lost in the rounding of its own terms. The two constraints alone fix the
// weights: w2 = (E - x) / delta.
const Extended kApart = std::ldexp(1.0L, -31);
const Extended kApartFar = std::ldexp(1.0L, 28);  // w2 for the target 0.25
// One unit in the last place of 0.125 (2^-66) is within the rounding bound 2 u |m|; two are
// not.
const Extended kUlp = std::ldexp(1.0L, -66);

Extended RiskOf(Extended w1, Extended w2) {
  return std::sqrt(static_cast<Extended>(static_cast<double>(w1 * w1 * 0.0625L + w2 * w2 * 0.25L)));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DegenerateReturnsTest,
    ::testing::Values(
        // V^-1 1 = (25, 100/9), A = 325/9: weights 9/13, 4/13, risk 3 / sqrt(325).
        DegenerateCase{"TwoAtCommonReturn",
                       {kDiagonal2, {0.1L, 0.1L}, 0.1L},
                       ClosedFormStatus::MinimumVariance,
                       {9.0L / 13, 4.0L / 13},
                       3 / std::sqrt(325.0L),
                       0.1L},
        DegenerateCase{"TwoOffCommonReturn",
                       {kDiagonal2, {0.1L, 0.1L}, 0.2L},
                       ClosedFormStatus::DegenerateReturns,
                       {},
                       0,
                       0.1L},
        // V^-1 1 / A = (42/65, 8/39, 29/195), A = 4875/136.
        DegenerateCase{"ThreeAtCommonReturn",
                       {kThree, {0.1L, 0.1L, 0.1L}, 0.1L},
                       ClosedFormStatus::MinimumVariance,
                       {42.0L / 65, 8.0L / 39, 29.0L / 195},
                       std::sqrt(136.0L / 4875),
                       0.1L},
        DegenerateCase{"ThreeOffCommonReturn",
                       {kThree, {0.1L, 0.1L, 0.1L}, 0.15L},
                       ClosedFormStatus::DegenerateReturns,
                       {},
                       0,
                       0.1L},
        DegenerateCase{"ZeroReturns",
                       {kThree, {0, 0, 0}, 0},
                       ClosedFormStatus::MinimumVariance,
                       {42.0L / 65, 8.0L / 39, 29.0L / 195},
                       std::sqrt(136.0L / 4875),
                       0},
        // V a millionth, returns and target a thousand times larger: nothing changes.
        DegenerateCase{"ScaledAtCommonReturn",
                       Scaled({kThree, {0.1L, 0.1L, 0.1L}, 0.1L}, 1e-6L, 1e3L),
                       ClosedFormStatus::MinimumVariance,
                       {42.0L / 65, 8.0L / 39, 29.0L / 195},
                       std::sqrt(136.0L / 4875 * 1e-6L),
                       100},
        DegenerateCase{"ScaledOffCommonReturn",
                       Scaled({kThree, {0.1L, 0.1L, 0.1L}, 0.15L}, 1e-6L, 1e3L),
                       ClosedFormStatus::DegenerateReturns,
                       {},
                       0,
                       100},
        // Returns one unit in the last place apart: equal within the bound, and a target
        // a few units away is still theirs.
        DegenerateCase{"TwoEqualWithinRounding",
                       {kDiagonal2, {0.1L, std::nextafter(0.1L, 1.0L)}, 0.1L},
                       ClosedFormStatus::MinimumVariance,
                       {9.0L / 13, 4.0L / 13},
                       3 / std::sqrt(325.0L),
                       0.1L},
        // V^-1 1 = (16, 4): at the common return weights 0.8, 0.2 and variance 1/20; the returns
        // differ, so the common return is their mean B2 / A = x + delta / 5.
        DegenerateCase{"OneUlpApartAreEqual",
                       {kBinary2, {kX, kX + kUlp}, kX},
                       ClosedFormStatus::MinimumVariance,
                       {0.8L, 0.2L},
                       std::sqrt(static_cast<Extended>(0.05)),
                       kX + kUlp / 5},
        DegenerateCase{"OneUlpApartOffCommonReturn",
                       {kBinary2, {kX, kX + kUlp}, 0.25L},
                       ClosedFormStatus::DegenerateReturns,
                       {},
                       0,
                       kX + kUlp / 5},
        // Apart beyond rounding: the target is met, at the midpoint and far off it. Every
        // intermediate is exact, so the elimination's answer is right as it stands.
        DegenerateCase{"ApartAtTheMidpoint",
                       {kBinary2, {kX, kX + kApart}, kX + kApart / 2},
                       ClosedFormStatus::Solved,
                       {0.5L, 0.5L},
                       RiskOf(0.5L, 0.5L),
                       0},
        DegenerateCase{"ApartFarTarget",
                       {kBinary2, {kX, kX + kApart}, 0.25L},
                       ClosedFormStatus::Solved,
                       {1 - kApartFar, kApartFar},
                       RiskOf(1 - kApartFar, kApartFar),
                       0},
        DegenerateCase{"ApartScaled",
                       Scaled({kBinary2, {kX, kX + kApart}, kX + kApart / 2},
                              std::ldexp(1.0L, -200), std::ldexp(1.0L, 90)),
                       ClosedFormStatus::Solved,
                       {0.5L, 0.5L},
                       std::ldexp(RiskOf(0.5L, 0.5L), -100),
                       0}),
    [](const auto& param) { return param.param.name; });

// The bound is the returns' own rounding: one unit in the last place is equal, two are a
// constraint to meet.
TEST(DegenerateReturnsBoundTest, TwoUlpsApartAreNotEqual) {
  const ClosedFormResult one = Solve({kBinary2, {kX, kX + kUlp}, kX});
  const ClosedFormResult two = Solve({kBinary2, {kX, kX + 2 * kUlp}, kX + 2 * kUlp});
  EXPECT_EQ(one.status, ClosedFormStatus::MinimumVariance);
  ASSERT_TRUE(two.HasWeights()) << static_cast<int>(two.status);
  EXPECT_NE(two.status, ClosedFormStatus::MinimumVariance);
  EXPECT_TRUE(Close(two.weights[1], 1)) << two.weights[1];
}

// The bound covers the rounding it is meant for: many random matrices with exactly equal
// returns are all found degenerate, each with its target at and off the common return.
TEST(DegenerateReturnsBoundTest, EqualReturnsAreAlwaysFound) {
  unsigned state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<Extended>((state >> 8) % 10000) / 10000;
  };
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 2 + static_cast<std::size_t>(trial % 9);
    Rows v(n, std::vector<Extended>(n));
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j <= i; ++j) v[i][j] = v[j][i] = next() - 0.5L;
      v[i][i] = static_cast<Extended>(n) + next();
    }
    const Extended x = next() * 0.3L;
    const std::vector<Extended> m(n, x);
    EXPECT_EQ(Solve({v, m, x}).status, ClosedFormStatus::MinimumVariance) << trial;
    EXPECT_EQ(Solve({v, m, x + 0.01L}).status, ClosedFormStatus::DegenerateReturns) << trial;
  }
}

TEST(NoSolutionTextTest, NamesTheCauseInTheWindowsWords) {
  ClosedFormResult r;
  r.status = ClosedFormStatus::DegenerateReturns;
  r.commonReturn = 0.1L;
  EXPECT_EQ(NoSolutionText(r, 0.25L, ','),
            "Ожидаемые доходности всех бумаг равны 0,1: доходность портфеля 0,25 недостижима");
  r.status = ClosedFormStatus::ZeroPivot;
  EXPECT_NE(NoSolutionText(r, 0, ',').find("ведущий элемент стал равен нулю"), std::string::npos);
  r.status = ClosedFormStatus::Overflow;
  EXPECT_NE(NoSolutionText(r, 0, ',').find("за пределы диапазона"), std::string::npos);
  for (ClosedFormStatus quiet : {ClosedFormStatus::Solved, ClosedFormStatus::MinimumVariance,
                                 ClosedFormStatus::NegativeVariance, ClosedFormStatus::Stopped}) {
    r.status = quiet;
    EXPECT_EQ(NoSolutionText(r, 0, ','), "");
  }
}

// The window's calculator publishes the minimum-variance portfolio as any other result and
// reports degenerate returns as a run without one.
TEST(DegenerateReturnsCalculatorTest, PublishesMinimumVarianceAndRefusesOtherTargets) {
  Synchronizer::SetMainThread();
  const test::TGridProblem texts{{{"0.04", "0"}, {"0", "0.09"}}, {"0.1", "0.1"}};
  test::TCalcHarness at(texts, 0.1L);
  at.Calc().PrepareStorage();
  ASSERT_TRUE(at.Calc().Solve());
  EXPECT_EQ(TPackageCalculator::WeightText(at.Calc().Weight(0), '.'), "0.6923076923");
  EXPECT_EQ(TPackageCalculator::WeightText(at.Calc().Weight(1), '.'), "0.3076923077");

  test::TCalcHarness off(texts, 0.2L);
  off.Calc().PrepareStorage();
  EXPECT_FALSE(off.Calc().Solve());
  EXPECT_EQ(off.Calc().MinRisk(), -1.0L);
  EXPECT_EQ(NoSolutionText(off.Calc().Result(), off.Calc().TargetReturn(), ','),
            "Ожидаемые доходности всех бумаг равны 0,1: доходность портфеля 0,2 недостижима");
}

}  // namespace
}  // namespace kelvora
