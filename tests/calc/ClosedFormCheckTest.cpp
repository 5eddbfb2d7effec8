// The closed form's answers against their own equations: problems on which the elimination
// alone gave a wrong answer as a success (each found on a real or generated problem) must now
// be refined to the right one, or refused with a true cause. Expected weights follow from the
// two constraints alone (two securities) or are checked against the constraints.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CalcTestSupport.h"
#include "calc/ClosedForm.h"
#include "calc/ClosedFormCheck.h"
#include "calc/CovarianceDiagnosis.h"
#include "calc/NoSolutionText.h"
#include "platform/Synchronizer.h"

namespace kelvora {
namespace {

using Rows = std::vector<std::vector<Extended>>;

struct Problem {
  Rows v;
  std::vector<Extended> returns;
  Extended target;
};

ClosedFormResult Solve(const Problem& p) {
  return test::SolveOnRows(p.v, p.returns, p.target);
}

// Both constraints to the check's bound, computed apart from the solver.
void ExpectConstraintsMet(const Problem& p, const ClosedFormResult& r) {
  Extended sum = 0, sumAbs = 0, ret = 0, retAbs = 0;
  for (std::size_t i = 0; i < r.weights.size(); ++i) {
    sum += r.weights[i];
    sumAbs += std::fabs(r.weights[i]);
    ret += p.returns[i] * r.weights[i];
    retAbs += std::fabs(p.returns[i] * r.weights[i]);
  }
  const Extended bound = CheckBound(static_cast<std::uint32_t>(p.returns.size()));
  EXPECT_LE(std::fabs(sum - 1), bound * (sumAbs + 1)) << "sum " << sum;
  EXPECT_LE(std::fabs(ret - p.target), bound * (retAbs + std::fabs(p.target))) << "return " << ret;
}

const Rows kTwo = {{0.04L, 0.01L}, {0.01L, 0.09L}};

// w2 = (E - m1) / (m2 - m1), both differences exact for returns this close.
std::vector<Extended> FromConstraints(const std::vector<Extended>& m, Extended e) {
  const Extended w2 = (e - m[0]) / (m[1] - m[0]);
  return {1 - w2, w2};
}

Extended TwoRisk(const std::vector<Extended>& w) {
  return std::sqrt(static_cast<Extended>(
      static_cast<double>(w[0] * w[0] * 0.04L + 2 * w[0] * w[1] * 0.01L + w[1] * w[1] * 0.09L)));
}

struct FindingCase {
  std::string name;
  Problem problem;
  std::vector<Extended> weights;
  Extended risk;

  friend void PrintTo(const FindingCase& c, std::ostream* os) { *os << c.name; }
};

class ClosedFormFindingTest : public ::testing::TestWithParam<FindingCase> {};

TEST_P(ClosedFormFindingTest, AnswersWhatTheConstraintsFix) {
  const FindingCase& c = GetParam();
  const ClosedFormResult r = Solve(c.problem);
  ASSERT_TRUE(r.status == ClosedFormStatus::Solved || r.status == ClosedFormStatus::Refined)
      << static_cast<int>(r.status);
  ASSERT_EQ(r.weights.size(), c.weights.size());
  for (std::size_t i = 0; i < c.weights.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(r.weights[i]), static_cast<double>(c.weights[i]), 1e-12)
        << "weight " << i;
  }
  EXPECT_NEAR(static_cast<double>(r.risk / c.risk), 1.0, 1e-12) << r.risk;
  ExpectConstraintsMet(c.problem, r);
}

const std::vector<Extended> kApart12 = {0.1L, 0.1L + 1e-12L};
const std::vector<Extended> kApart10 = {0.1L, 0.1L + 1e-10L};

INSTANTIATE_TEST_SUITE_P(
    Findings, ClosedFormFindingTest,
    ::testing::Values(
        // The elimination gave 0.99913 / 0.00202 (sum 1.00115).
        FindingCase{
            "ReturnsAHundredMillionthApart", {kTwo, {0.1L, 0.100000001L}, 0.1L}, {1, 0}, 0.2L},
        // Returns this close used to be taken for equal: the minimum-variance portfolio.
        FindingCase{"ReturnsATrillionthApart",
                    {kTwo, kApart12, 0.1L + 3e-13L},
                    FromConstraints(kApart12, 0.1L + 3e-13L),
                    TwoRisk(FromConstraints(kApart12, 0.1L + 3e-13L))},
        FindingCase{"ReturnsATenBillionthApart",
                    {kTwo, kApart10, 0.1L + 7e-11L},
                    FromConstraints(kApart10, 0.1L + 7e-11L),
                    TwoRisk(FromConstraints(kApart10, 0.1L + 7e-11L))},
        // A*C - B^2 underflowed: the target was ignored.
        FindingCase{"ReturnsOfOrderTenToMinus4000",
                    {kTwo, {1e-4000L, 3e-4000L}, 2e-4000L},
                    {0.5L, 0.5L},
                    TwoRisk({0.5L, 0.5L})},
        // Taken for equal returns (0.2) and a zero variance before.
        FindingCase{"VarianceOf1e20Beside0_09",
                    {{{1e20L, 0}, {0, 0.09L}}, {0.1L, 0.2L}, 0.15L},
                    {0.5L, 0.5L},
                    std::sqrt(static_cast<Extended>(0.25e20 + 0.0225))}),
    [](const auto& param) { return param.param.name; });

// A history of 14 dates for 22 securities: V is singular, positive semidefinite, and portfolios
// of no risk reach the target. The elimination's variance is rounding of either sign (a
// negative one gave the domain error): now a risk of rounding size or 0, said to be riskless,
// with both constraints met, whichever sign the rounding takes.
Problem FewDatesHistory(unsigned seed) {
  constexpr int kSecurities = 22;
  constexpr int kDates = 14;
  unsigned state = seed;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (static_cast<double>((state >> 8) % 20001) - 10000.0) / 10000.0 * 0.02;
  };
  std::vector<std::vector<double>> x(kDates, std::vector<double>(kSecurities));
  for (auto& row : x) {
    for (double& e : row) e = next();
  }
  Problem p{Rows(kSecurities, std::vector<Extended>(kSecurities)),
            std::vector<Extended>(kSecurities), 0};
  std::vector<double> mean(kSecurities, 0.0);
  for (int i = 0; i < kSecurities; ++i) {
    for (int t = 0; t < kDates; ++t) mean[i] += x[t][i] / kDates;
    p.returns[i] = mean[i] * 252;
  }
  for (int i = 0; i < kSecurities; ++i) {
    for (int j = 0; j < kSecurities; ++j) {
      double c = 0;
      for (int t = 0; t < kDates; ++t) c += (x[t][i] - mean[i]) * (x[t][j] - mean[j]);
      p.v[i][j] = c / (kDates - 1) * 252;
    }
  }
  const auto [low, high] = std::minmax_element(p.returns.begin(), p.returns.end());
  p.target = (*low + *high) / 2;
  return p;
}

TEST(ClosedFormCheckTest, SingularHistoryGivesARisklessPortfolio) {
  for (const unsigned seed : {1u, 4u, 9u, 28u}) {
    const Problem p = FewDatesHistory(seed);
    const ClosedFormResult r = Solve(p);
    ASSERT_TRUE(r.HasWeights()) << seed << ": " << static_cast<int>(r.status);
    EXPECT_NE(r.status, ClosedFormStatus::NegativeVariance) << seed;
    EXPECT_TRUE(r.riskless) << seed;
    EXPECT_LE(r.risk, 1e-8L) << seed;
    EXPECT_GE(r.risk, 0.0L) << seed;
    ExpectConstraintsMet(p, r);
    EXPECT_NE(RisklessNoteText(r).find("безрисковый портфель"), std::string::npos);
  }
}

// A matrix that is not positive definite keeps the elimination's answer exactly: the constraints
// hold, the variance -3 is far below its rounding, and the risk is NaN.
TEST(ClosedFormCheckTest, ClearlyNegativeVarianceKeepsTheDomainError) {
  const ClosedFormResult r = Solve({{{1, 2}, {2, 1}}, {0.1L, 0.2L}, 0.3L});
  EXPECT_EQ(r.status, ClosedFormStatus::NegativeVariance);
  EXPECT_FALSE(r.refined);
  EXPECT_FALSE(r.riskless);
  EXPECT_TRUE(std::isnan(r.risk));
  EXPECT_TRUE(r.miss.checked);
  EXPECT_LE(r.miss.backwardError, r.miss.bound);
  ASSERT_EQ(r.weights.size(), 2u);
  EXPECT_NEAR(static_cast<double>(r.weights[0]), -1.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(r.weights[1]), 2.0, 1e-18);
}

// Security 3 is the mean of 1 and 2 in risk and in return: the bordered system is singular,
// every answer one of infinitely many, none the elimination's. No answer, and the cause names
// the three.
TEST(ClosedFormCheckTest, DependentSecuritiesWithTheirReturnAreRefused) {
  const Problem p{{{0.04L, 0.01L, 0.025L}, {0.01L, 0.09L, 0.05L}, {0.025L, 0.05L, 0.0375L}},
                  {0.1L, 0.2L, 0.15L},
                  0.12L};
  const ClosedFormResult r = Solve(p);
  ASSERT_EQ(r.status, ClosedFormStatus::NearlySingular);
  EXPECT_FALSE(r.HasWeights());
  EXPECT_TRUE(r.weights.empty());
  EXPECT_EQ(r.risk, -1.0L);
  EXPECT_EQ(r.dependent, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(NoSolutionText(r, p.target, ','),
            "Нет решения: ковариационная матрица слишком близка к вырожденной для этой "
            "доходности: Бумаги 1, 2 и 3 линейно зависимы: матрица вырождена");
}

// The refined answer says so, and by how much the elimination had missed.
TEST(ClosedFormCheckTest, RefinedAnswerCarriesTheMiss) {
  const ClosedFormResult r = Solve({kTwo, {0.1L, 0.100000001L}, 0.1L});
  ASSERT_EQ(r.status, ClosedFormStatus::Refined);
  EXPECT_TRUE(r.refined);
  EXPECT_GT(r.miss.backwardError, r.miss.bound);
  EXPECT_GT(std::fabs(r.miss.sum), 1e-6L);
  const std::string note = RefinedNoteText(r, ',');
  EXPECT_EQ(note.rfind("Ответ уточнён: у решения исключением сумма весов отличалась от 1 на ", 0),
            0u)
      << note;
}

// A matrix whose cells (i, j) and (j, i) differ keeps the elimination's answer, unchecked.
TEST(ClosedFormCheckTest, UnsymmetricMatrixIsNotChecked) {
  const ClosedFormResult r = Solve({{{0.0625L, 0.03125L}, {0, 0.25L}}, {0.125L, 0.25L}, 0.1875L});
  EXPECT_EQ(r.status, ClosedFormStatus::Solved);
  EXPECT_FALSE(r.miss.checked);
  ASSERT_EQ(r.weights.size(), 2u);
  EXPECT_EQ(r.weights[0], 1.6L);
  EXPECT_EQ(r.weights[1], 1.6L);
}

// The diagnosis names no dependence that is not there: variances of very different size alone
// do not make securities dependent.
TEST(ClosedFormCheckTest, DiagnosisJudgesDependenceOnTheCorrelations) {
  DiagnosisInput input;
  input.count = 2;
  input.cov = {1e20L, 0, 0, 0.09L};
  input.returns = {0.1L, 0.2L};
  input.covText = [](int, int) { return std::string("x"); };
  input.returnText = [](int) { return std::string("x"); };
  EXPECT_TRUE(CovarianceDiagnosis(',').Diagnose(input).findings.empty());
  // Nearly dependent they are still found, at any scale.
  input.cov = {1e20L, 1e10L * 0.3L * (1 - 1e-14L), 1e10L * 0.3L * (1 - 1e-14L), 0.09L};
  const DiagnosisResult found = CovarianceDiagnosis(',').Diagnose(input);
  ASSERT_EQ(found.findings.size(), 1u);
  EXPECT_EQ(found.findings[0].kind, FindingKind::NearlySingular);
}

// The window's calculator publishes a refined answer and refuses what cannot be answered.
TEST(ClosedFormCheckCalculatorTest, PublishesRefinedAndRefusesDependent) {
  Synchronizer::SetMainThread();
  test::TCalcHarness refined({{{"0.04", "0.01"}, {"0.01", "0.09"}}, {"0.1", "0.100000001"}}, 0.1L);
  refined.Calc().PrepareStorage();
  ASSERT_TRUE(refined.Calc().Solve());
  EXPECT_EQ(refined.Calc().Result().status, ClosedFormStatus::Refined);
  EXPECT_NEAR(static_cast<double>(refined.Calc().Weight(0)), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(refined.Calc().MinRisk()), 0.2, 1e-15);
  EXPECT_TRUE(refined.reporter.messages.empty());

  test::TCalcHarness dependent(
      {{{"0.04", "0.01", "0.025"}, {"0.01", "0.09", "0.05"}, {"0.025", "0.05", "0.0375"}},
       {"0.1", "0.2", "0.15"}},
      0.12L);
  dependent.Calc().PrepareStorage();
  EXPECT_FALSE(dependent.Calc().Solve());
  EXPECT_EQ(dependent.Calc().MinRisk(), -1.0L);
  EXPECT_EQ(NoSolutionText(dependent.Calc().Result(), 0.12L, ',').rfind("Нет решения: ", 0), 0u);
}

}  // namespace
}  // namespace kelvora
