// Solve must give, bit for bit, the values of the solver's operation order as written:
// full snapshots at every elimination step, the column loop outside the row loop. A faster
// Solve that reorders or fuses any operation fails here.

#include <fpu_control.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CalcTestSupport.h"
#include "platform/FloatConvert.h"
#include "platform/Synchronizer.h"
#include "support/WrittenOrderSolve.h"

namespace kelvora::test {
namespace {

using testing::Matrix;
using testing::Row;
using testing::WrittenOrderResult;
using testing::WrittenOrderSolve;

// NaNs count as equal whatever their payload. Otherwise the values must compare equal and carry
// the same sign bit, so +0 and -0 are told apart even though they compare equal.
bool SameBits(Extended x, Extended y) {
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  return x == y && std::signbit(x) == std::signbit(y);
}

// %.17g gives 17 significant digits, enough to single out every double. The text the harness
// parses and the value the reference parses then start from the same decimal.
std::string Digits(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The harness solves from texts, while the reference solves from cov and returns. Both are parsed
// from the same strings with StrToFloat, so any mismatch comes from Solve and not from the input.
struct RandomProblem {
  TGridProblem texts;
  Matrix cov;  // V[i][j], parsed from grid cell (i + 1, j + 1)
  Row returns;
  Extended target;
};

// Diagonally dominant, so that no pivot comes near zero; symmetric or not.
RandomProblem MakeRandomProblem(int n, bool symmetric, unsigned seed) {
  // A fixed seed per case makes every run draw the same matrix, so a failure can be reproduced
  // from the case name alone.
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> offDiagonal(-1.0, 1.0);
  std::uniform_real_distribution<double> spread(0.0, 1.0);
  std::uniform_real_distribution<double> yield(0.01, 0.3);
  const auto un = static_cast<std::size_t>(n);
  RandomProblem problem;
  problem.texts.gridRows.assign(un, std::vector<std::string>(un));
  for (std::size_t r = 0; r < un; ++r) {
    for (std::size_t c = 0; c < un; ++c) {
      // Copying the text of the mirrored cell, not drawing again, makes both cells parse to the
      // identical value.
      if (symmetric && c < r) {
        problem.texts.gridRows[r][c] = problem.texts.gridRows[c][r];
        continue;
      }
      // The diagonal is at least n and each off-diagonal is below 1 in size. For n = 7, each
      // diagonal is at least 7 while the other six cells of its row sum to less than 6.
      const double value = r == c ? n + spread(random) : offDiagonal(random);
      problem.texts.gridRows[r][c] = Digits(value);
    }
  }
  for (std::size_t k = 0; k < un; ++k) problem.texts.returns.push_back(Digits(yield(random)));
  problem.cov.assign(un, Row(un));
  for (std::size_t i = 0; i < un; ++i) {
    for (std::size_t j = 0; j < un; ++j) {
      // The indices are transposed: cov[i][j] comes from grid row j, column i, the same
      // column-wise reading the harness applies to the grid.
      problem.cov[i][j] = StrToFloat(problem.texts.gridRows[j][i], '.');
    }
    problem.returns.push_back(StrToFloat(problem.texts.returns[i], '.'));
  }
  // The target is also passed through a 17-digit text, so it is a value a typed entry could
  // produce.
  problem.target = StrToFloat(Digits(yield(random)), '.');
  return problem;
}

struct BitIdentityCase {
  int n;
  bool symmetric;
  unsigned seed;

  // Failure messages show only n and the seed. The seed already tells the cases apart, and so does
  // the symmetric flag, which is left out.
  friend void PrintTo(const BitIdentityCase& c, std::ostream* os) {
    *os << "n " << c.n << " seed " << c.seed;
  }
};

class SolveBitIdentityTest : public ::testing::TestWithParam<BitIdentityCase> {
 protected:
  void SetUp() override { Synchronizer::SetMainThread(); }

  // The reference must solve first. Otherwise the bit comparisons below would check against an
  // unsolved result.
  static void ExpectSameAsReference(const RandomProblem& problem) {
    const WrittenOrderResult expected =
        WrittenOrderSolve(problem.cov, problem.returns, problem.target);
    ASSERT_EQ(expected.status, ClosedFormStatus::Solved);
    TCalcHarness harness(problem.texts, problem.target);
    // PrepareStorage comes before Solve in every test here, as the harness needs it.
    harness.Calc().PrepareStorage();
    ASSERT_TRUE(harness.Calc().Solve());
    for (std::uint32_t i = 0; i < expected.weights.size(); ++i) {
      EXPECT_TRUE(SameBits(harness.Calc().Weight(i), expected.weights[i]))
          << "weight " << i << ": " << harness.Calc().Weight(i) << " vs " << expected.weights[i];
    }
    EXPECT_TRUE(SameBits(harness.Calc().MinRisk(), expected.risk));
  }
};

TEST_P(SolveBitIdentityTest, MatchesWrittenOperationOrder) {
  const BitIdentityCase& c = GetParam();
  ExpectSameAsReference(MakeRandomProblem(c.n, c.symmetric, c.seed));
}

// A caller that left the unit at double precision must not change a single bit.
TEST_P(SolveBitIdentityTest, ComputesInExtendedPrecisionWhateverTheCallerSet) {
  const BitIdentityCase& c = GetParam();
  const RandomProblem problem = MakeRandomProblem(c.n, c.symmetric, c.seed);
  const WrittenOrderResult expected =
      WrittenOrderSolve(problem.cov, problem.returns, problem.target);
  TCalcHarness harness(problem.texts, problem.target);
  harness.Calc().PrepareStorage();

  // The control word is saved so that it can be put back after Solve, whatever Solve does to it.
  fpu_control_t saved = 0;
  _FPU_GETCW(saved);
  // The precision-control bits are cleared with the _FPU_EXTENDED mask, then set to _FPU_DOUBLE.
  // Only the precision changes; rounding and exception masks stay as saved.
  const fpu_control_t doublePrecision = static_cast<fpu_control_t>(
      (saved & ~static_cast<fpu_control_t>(_FPU_EXTENDED)) | _FPU_DOUBLE);
  _FPU_SETCW(doublePrecision);
  const bool solved = harness.Calc().Solve();
  fpu_control_t after = 0;
  // The word is read before the saved one is restored, so this shows what Solve itself left
  // behind.
  _FPU_GETCW(after);
  _FPU_SETCW(saved);

  ASSERT_TRUE(solved);
  // Solve may switch to extended precision inside, but it must hand back the caller's
  // double-precision word unchanged.
  EXPECT_EQ(after, doublePrecision) << "Solve did not restore the caller's control word";
  for (std::uint32_t i = 0; i < expected.weights.size(); ++i) {
    EXPECT_TRUE(SameBits(harness.Calc().Weight(i), expected.weights[i])) << "weight " << i;
  }
  EXPECT_TRUE(SameBits(harness.Calc().MinRisk(), expected.risk));
}

// Sizes run from 2 to 40, with symmetric and unsymmetric matrices at sizes 7 and 40.
INSTANTIATE_TEST_SUITE_P(
    RandomMatrices, SolveBitIdentityTest,
    ::testing::Values(BitIdentityCase{2, true, 1}, BitIdentityCase{3, false, 2},
                      BitIdentityCase{7, true, 3}, BitIdentityCase{7, false, 4},
                      BitIdentityCase{16, true, 5}, BitIdentityCase{23, false, 6},
                      BitIdentityCase{40, true, 7}, BitIdentityCase{40, false, 8}),
    [](const ::testing::TestParamInfo<BitIdentityCase>& testCase) {
      // Test names come out like "N7Unsymmetric4": the size, the symmetry and then the seed.
      return "N" + std::to_string(testCase.param.n) +
             (testCase.param.symmetric ? "Symmetric" : "Unsymmetric") +
             std::to_string(testCase.param.seed);
    });

}  // namespace
}  // namespace kelvora::test
