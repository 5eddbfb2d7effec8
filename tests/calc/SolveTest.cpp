// Solve on small problems whose results are known by hand, its failures, and the state of
// the floating-point unit it leaves behind.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "CalcTestSupport.h"
#include "platform/FloatConvert.h"
#include "platform/Synchronizer.h"

namespace kelvora::test {
namespace {

// These are the exceptions that must not be left pending. Inexact and underflow are not checked,
// since ordinary arithmetic raises them.
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// This is the only message the reporter is expected to receive, in the case whose variance comes
// out negative.
const std::string kDomainError = "sqrt: DOMAIN error";

// Ten significant digits in general format. The expected strings are written at that precision,
// for example "0.3409090909".
std::string Text(Extended value) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 10, 0, '.');
}

struct SolveCase {
  std::string name;
  TGridProblem problem;
  Extended target;
  bool solved;
  std::vector<std::string> weights;  // formatted, when solved
  std::string risk;                  // formatted, when solved
  // When set, exactly one domain-error message and a NaN risk are expected, even though Solve
  // reports success.
  bool domainError;

  friend void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.name; }
};

// Grid rows as the window shows them: V[i][j] is column i + 1 of row j + 1.
const TGridProblem kDiagonal{{{"0.0625", "0"}, {"0", "0.25"}}, {"0.125", "0.25"}};
const TGridProblem kThree{{{"0.04", "0.01", "0"}, {"0.01", "0.09", "0.02"}, {"0", "0.02", "0.16"}},
                          {"0.1", "0.15", "0.2"}};
// V[0][1] = 0.03125 (column 1, row 2), V[1][0] = 0 (column 2, row 1).
const TGridProblem kUnsymmetric{{{"0.0625", "0"}, {"0.03125", "0.25"}}, {"0.125", "0.25"}};

class SolveTest : public ::testing::TestWithParam<SolveCase> {
 protected:
  void SetUp() override { Synchronizer::SetMainThread(); }
};

TEST_P(SolveTest, GivesHandComputedResult) {
  const SolveCase& c = GetParam();
  TCalcHarness harness(c.problem, c.target);
  harness.Calc().PrepareStorage();
  // Flags are cleared first, so any fault found pending afterwards was raised inside Solve.
  std::feclearexcept(FE_ALL_EXCEPT);

  // ASSERT stops the test here, so a case expected to fail never goes on to read weights.
  ASSERT_EQ(harness.Calc().Solve(), c.solved);

  EXPECT_EQ(std::fetestexcept(kFaults), 0) << "a fault is left pending after Solve";
  if (c.solved) {
    for (std::uint32_t i = 0; i < c.weights.size(); ++i) {
      EXPECT_EQ(Text(harness.Calc().Weight(i)), c.weights[i]) << "weight " << i;
    }
    EXPECT_EQ(Text(harness.Calc().MinRisk()), c.risk);
  } else {
    // A failed solve leaves MinRisk at -1, the value also checked after a stop.
    EXPECT_EQ(harness.Calc().MinRisk(), -1.0L);
  }
  if (c.domainError) {
    ASSERT_EQ(harness.reporter.messages.size(), 1u);
    EXPECT_EQ(harness.reporter.messages[0].text, kDomainError);
    EXPECT_TRUE(std::isnan(harness.Calc().MinRisk()));
  } else {
    // Every case without a domain error must leave the reporter silent, including the failures.
    EXPECT_TRUE(harness.reporter.messages.empty());
  }
}

// As a check on DiagonalInside: 0.5·0.125 + 0.5·0.25 = 0.1875, the target, and sqrt(0.25·0.0625 +
// 0.25·0.25) = sqrt(0.078125) ≈ 0.2795084972.
INSTANTIATE_TEST_SUITE_P(
    Problems, SolveTest,
    ::testing::Values(
        SolveCase{
            "DiagonalInside", kDiagonal, 0.1875L, true, {"0.5", "0.5"}, "0.2795084972", false},
        SolveCase{
            "DiagonalOutside", kDiagonal, 0.3125L, true, {"-0.5", "1.5"}, "0.7603453163", false},
        SolveCase{"ThreeSecurities",
                  kThree,
                  0.15L,
                  true,
                  {"0.3409090909", "0.3181818182", "0.3409090909"},
                  "0.1971386222",
                  false},
        SolveCase{"UnsymmetricReadColumnWise",
                  kUnsymmetric,
                  0.1875L,
                  true,
                  {"1.6", "1.6"},
                  "0.3535533906",
                  false},
        SolveCase{"NotPositiveDefinite",
                  {{{"1", "2"}, {"2", "1"}}, {"0.1", "0.2"}},
                  0.3L,
                  true,
                  {"-1", "2"},
                  "NAN",
                  true},
        // q = -0: a risk of zero and no domain error.
        SolveCase{"NegativeZeroVariance",
                  {{{"1", "0"}, {"0", "-1"}}, {"1", "3"}},
                  2.0L,
                  true,
                  {"0.5", "0.5"},
                  "0",
                  false},
        SolveCase{"ZeroFirstPivot",
                  {{{"0", "0.01"}, {"0.01", "0.04"}}, {"0.1", "0.2"}},
                  0.15L,
                  false,
                  {},
                  "",
                  false},
        SolveCase{"SingularAllQuarters",
                  {{{"0.25", "0.25"}, {"0.25", "0.25"}}, {"0.1", "0.3"}},
                  0.2L,
                  false,
                  {},
                  "",
                  false},
        SolveCase{"OverflowInElimination",
                  {{{"1E-4000", "1E4000"}, {"1E4000", "1"}}, {"0.1", "0.2"}},
                  0.15L,
                  false,
                  {},
                  "",
                  false},
        // Every extended intermediate is finite; only q = 1E400 does not fit a double.
        SolveCase{"VarianceOverflowsDouble",
                  {{{"1E400", "0"}, {"0", "1E400"}}, {"0", "1"}},
                  0.0L,
                  false,
                  {},
                  "",
                  false}),
    [](const ::testing::TestParamInfo<SolveCase>& testCase) { return testCase.param.name; });

TEST(SolveStopTest, StopSetBeforeSolveGivesFalseAndNoRisk) {
  Synchronizer::SetMainThread();
  TCalcHarness harness(kThree, 0.15L);
  harness.Calc().PrepareStorage();
  // Terminate is called before Solve starts, so the stop is already set when Solve begins.
  harness.Calc().Terminate();
  EXPECT_FALSE(harness.Calc().Solve());
  EXPECT_EQ(harness.Calc().MinRisk(), -1.0L);
}

// The caller's rounding mode neither changes the result nor is lost.
TEST(SolveRoundingTest, RoundsToNearestWhateverTheCallerSetAndRestoresIt) {
  Synchronizer::SetMainThread();
  TCalcHarness nearest(kThree, 0.15L);
  nearest.Calc().PrepareStorage();
  ASSERT_TRUE(nearest.Calc().Solve());

  TCalcHarness upward(kThree, 0.15L);
  upward.Calc().PrepareStorage();
  // fesetround returns 0 when the mode was accepted. The test stops here otherwise, since upward
  // rounding would not be in effect.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  const bool solved = upward.Calc().Solve();
  // The mode is read before resetting it, so the check sees what Solve left. Resetting to nearest
  // keeps later tests unaffected.
  const int roundingAfter = std::fegetround();
  std::fesetround(FE_TONEAREST);

  ASSERT_TRUE(solved);
  EXPECT_EQ(roundingAfter, FE_UPWARD);
  // The run under upward rounding must match the run under nearest rounding exactly, which shows
  // that Solve rounds to nearest internally.
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(upward.Calc().Weight(i), nearest.Calc().Weight(i));
  EXPECT_EQ(upward.Calc().MinRisk(), nearest.Calc().MinRisk());
}

}  // namespace
}  // namespace kelvora::test
