// The closed form as a value: its status and sums on problems solved by hand.
#include "calc/ClosedForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CalcTestSupport.h"

namespace kelvora {
namespace {

// One hand-solved problem and what the solver must return on it; the test checks the status first
// and compares sums and weights only when that status carries weights, so refusing cases leave
// both empty.
struct ClosedFormCase {
  const char* name;
  // v[i][j] = V[i][j]; every input is a sum of powers of two, so every intermediate is exact.
  std::vector<std::vector<Extended>> v;
  std::vector<Extended> returns;
  Extended target;
  ClosedFormStatus status;
  // Expected sums, compared field by field as A, B1, B2 and C; given as {} for statuses that bring
  // no weights, since they are then never read.
  ClosedFormSums sums;
  std::vector<Extended> weights;
};

// Passes the stop flag through to the shared helper; true asks the solver to stop before its first
// step, as the stop test below does.
ClosedFormResult Solve(const ClosedFormCase& c, bool stop = false) {
  return test::SolveOnRows(c.v, c.returns, c.target, stop);
}

class ClosedFormTest : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(ClosedFormTest, GivesStatusSumsAndWeights) {
  const ClosedFormCase& c = GetParam();
  const ClosedFormResult r = Solve(c);
  ASSERT_EQ(r.status, c.status);
  // A status without weights must also leave the weight vector empty and the risk at -1; the sums
  // are not compared in that case, which is why refusing cases supply none.
  if (!r.HasWeights()) {
    EXPECT_TRUE(r.weights.empty());
    EXPECT_EQ(r.risk, -1.0L);
    return;
  }
  // Sums of powers of two are exact; thirds are not.
  const auto near = [](Extended a, Extended b) { return std::fabs(a - b) <= 1e-15L; };
  EXPECT_TRUE(near(r.sums.A, c.sums.A));
  EXPECT_TRUE(near(r.sums.B1, c.sums.B1));
  EXPECT_TRUE(near(r.sums.B2, c.sums.B2));
  EXPECT_TRUE(near(r.sums.C, c.sums.C));
  ASSERT_EQ(r.weights.size(), c.weights.size());
  for (std::size_t i = 0; i < c.weights.size(); ++i) {
    EXPECT_TRUE(near(r.weights[i], c.weights[i])) << "weight " << i;
  }
  // Weights can come with a status that has no usable risk: NegativeVariance must give NaN, and
  // every other status with weights must give a number.
  EXPECT_EQ(std::isnan(r.risk), c.status == ClosedFormStatus::NegativeVariance);
}

// In Diagonal, V^-1 = diag(16, 4), and equal weights meet both constraints because 0.5 * 0.125 +
// 0.5 * 0.25 = 0.1875. Singular has two equal rows, so it is refused with ZeroPivot just as a zero
// first pivot is. In NotPositiveDefinite, 2/3 is the sum of the entries of the V^-1 given in its
// comment. The name lambda turns each case name into a test name, so names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(HandSolved, ClosedFormTest,
                         ::testing::Values(ClosedFormCase{"Diagonal",
                                                          {{0.0625L, 0}, {0, 0.25L}},
                                                          {0.125L, 0.25L},
                                                          0.1875L,
                                                          ClosedFormStatus::Solved,
                                                          {20, 3, 3, 0.5L},
                                                          {0.5L, 0.5L}},
                                           // V[0][1] = 0.03125, V[1][0] = 0: B1 and B2 differ.
                                           ClosedFormCase{"Unsymmetric",
                                                          {{0.0625L, 0.03125L}, {0, 0.25L}},
                                                          {0.125L, 0.25L},
                                                          0.1875L,
                                                          ClosedFormStatus::Solved,
                                                          {18, 2.5L, 2.75L, 0.4375L},
                                                          {1.6L, 1.6L}},
                                           ClosedFormCase{"ZeroFirstPivot",
                                                          {{0, 0.01L}, {0.01L, 0.04L}},
                                                          {0.1L, 0.2L},
                                                          0.15L,
                                                          ClosedFormStatus::ZeroPivot,
                                                          {},
                                                          {}},
                                           ClosedFormCase{"Singular",
                                                          {{0.25L, 0.25L}, {0.25L, 0.25L}},
                                                          {0.1L, 0.2L},
                                                          0.15L,
                                                          ClosedFormStatus::ZeroPivot,
                                                          {},
                                                          {}},
                                           // A tiny first pivot: the elimination overflows.
                                           ClosedFormCase{"Overflow",
                                                          {{1e-4000L, 1e4000L}, {1e4000L, 1}},
                                                          {0.1L, 0.2L},
                                                          0.15L,
                                                          ClosedFormStatus::Overflow,
                                                          {},
                                                          {}},
                                           // V^-1 = [[-1, 2], [2, -1]] / 3, m = (0.1, 0.2), E =
                                           // 0.3: weights (-1, 2), q = -3.
                                           ClosedFormCase{"NotPositiveDefinite",
                                                          {{1, 2}, {2, 1}},
                                                          {0.1L, 0.2L},
                                                          0.3L,
                                                          ClosedFormStatus::NegativeVariance,
                                                          {2.0L / 3, 0.1L, 0.1L, 0.01L},
                                                          {-1, 2}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ClosedFormStopTest, StopBeforeTheFirstStepGivesStoppedAndNoResult) {
  // Only the matrix, returns and target reach the solver; name, status, sums and weights are left
  // empty because nothing reads them here.
  const ClosedFormCase c{"", {{0.0625L, 0}, {0, 0.25L}}, {0.125L, 0.25L}, 0.1875L, {}, {}, {}};
  // With stop already set, the solver must report Stopped and leave the same empty result as a
  // refusal: no weights and a risk of -1.
  const ClosedFormResult r = Solve(c, true);
  EXPECT_EQ(r.status, ClosedFormStatus::Stopped);
  EXPECT_TRUE(r.weights.empty());
  EXPECT_EQ(r.risk, -1.0L);
}

}  // namespace
}  // namespace kelvora
