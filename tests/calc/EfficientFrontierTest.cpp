// The closed-form frontier against portfolios solved one by one, and its guidance texts.
#include "calc/EfficientFrontier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/FloatConvert.h"

namespace kelvora {
namespace {

// The three-security example: V symmetric positive definite.
const std::vector<std::vector<Extended>> kV{
    {0.04L, 0.01L, 0}, {0.01L, 0.09L, 0.02L}, {0, 0.02L, 0.16L}};
const std::vector<Extended> kReturns{0.1L, 0.15L, 0.2L};

// Each call fills its own buffers with kV and kReturns and solves at `target`, so no solve shares
// storage with another; the stop flag is false, so every solve runs to the end.
ClosedFormResult SolveAt(Extended target) {
  ClosedFormBuffers buffers(3);
  ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < 3; ++i) {
    s.returns[i] = kReturns[i];
    for (std::uint32_t j = 0; j < 3; ++j) s.cov[i][j] = kV[i][j];
  }
  const std::atomic<bool> stop{false};
  return SolveClosedForm(s, target, stop);
}

// w'Vw of a portfolio, computed directly.
Extended PortfolioVariance(const std::vector<Extended>& w) {
  // Sums w[i] V[i][j] w[j] over every pair straight from the weights, so the check below does not
  // reuse any formula of the frontier.
  Extended sum = 0;
  for (std::size_t i = 0; i < w.size(); ++i)
    for (std::size_t j = 0; j < w.size(); ++j) sum += w[i] * kV[i][j] * w[j];
  return sum;
}

// The tolerance is scaled by the larger magnitude, so two zeros match and a zero never matches a
// nonzero value.
bool CloseRelative(Extended a, Extended b, Extended tolerance) {
  return std::fabs(a - b) <= tolerance * std::fmax(std::fabs(a), std::fabs(b));
}

TEST(EfficientFrontierTest, CurveIsTheVarianceOfEachSolvedPortfolio) {
  // The sums come from one solve at 0.15, yet serve every target below: the curve must predict
  // portfolios it was not built from.
  const UnconstrainedFrontier frontier(SolveAt(0.15L).sums);
  ASSERT_TRUE(frontier.Exists());
  // The targets run below the lowest return, near the vertex (about 0.1251) and far above the
  // highest, so extrapolation is checked too.
  for (Extended target : {-0.2L, 0.05L, 0.1273L, 0.15L, 0.3L, 1.5L}) {
    const ClosedFormResult r = SolveAt(target);
    ASSERT_EQ(r.status, ClosedFormStatus::Solved);
    EXPECT_TRUE(CloseRelative(frontier.Variance(target), PortfolioVariance(r.weights), 1e-14L))
        << static_cast<double>(target);
  }
  // The hand-solved risk at 0.15: q = 171/4400.
  EXPECT_TRUE(CloseRelative(frontier.Variance(0.15L), 171.0L / 4400, 1e-15L));
}

TEST(EfficientFrontierTest, VertexIsTheLeastVarianceOfAllTargets) {
  const UnconstrainedFrontier frontier(SolveAt(0.15L).sums);
  const Extended e0 = frontier.MinVarianceReturn();
  const Extended v0 = frontier.Variance(e0);
  // At the vertex the variance must equal the square of the minimum risk that the frontier reports
  // for it.
  EXPECT_TRUE(CloseRelative(v0, frontier.MinVarianceRisk() * frontier.MinVarianceRisk(), 1e-15L));
  for (Extended step : {1e-3L, 1e-2L, 0.1L}) {
    EXPECT_GT(frontier.Variance(e0 + step), v0);
    EXPECT_GT(frontier.Variance(e0 - step), v0);
    // Twin gives the return on the other side of the vertex with the same risk.
    EXPECT_TRUE(
        CloseRelative(frontier.Risk(e0 + step), frontier.Risk(frontier.Twin(e0 + step)), 1e-15L));
  }
}

TEST(EfficientFrontierTest, BranchPointsLieOnTheCurveFromVertexToEnd) {
  const UnconstrainedFrontier frontier(SolveAt(0.15L).sums);
  const Extended e0 = frontier.MinVarianceReturn();
  for (Extended to : {0.5L, -0.3L}) {
    // 200 points run from the vertex return to `to`, checked once above the vertex and once below
    // it.
    const std::vector<FrontierPoint> points = frontier.Branch(to, 200);
    ASSERT_EQ(points.size(), 200u);
    EXPECT_EQ(points.front().ret, e0);
    EXPECT_EQ(points.back().ret, to);
    for (std::size_t k = 0; k < points.size(); ++k) {
      EXPECT_TRUE(
          CloseRelative(points[k].risk * points[k].risk, frontier.Variance(points[k].ret), 1e-15L));
      if (k > 0) {
        // Each point lies strictly farther from the vertex than the one before it.
        EXPECT_LT(std::fabs(points[k - 1].ret - e0), std::fabs(points[k].ret - e0));
      }
    }
  }
}

TEST(EfficientFrontierTest, GuidanceSaysWhereTheTargetStands) {
  // The expected texts write numbers with a point, so the C locale is set for the formatting.
  setenv("LC_ALL", "C", 1);
  const UnconstrainedFrontier frontier(SolveAt(0.15L).sums);
  const std::string vertex = "Портфель минимального риска: доходность 0.1251, риск 0.167. ";
  const Extended twin = frontier.Twin(0.1L);
  // A target below the vertex is on the inefficient branch; the text names the higher return that
  // has the same risk.
  EXPECT_EQ(FrontierGuidance(frontier, 0.1L, "0.10"),
            vertex + "Цель 0.10 ниже неё: портфель неэффективен, тот же риск даёт доходность " +
                FloatToStrF(twin, TFloatFormat::ffGeneral, 4, 0) + ".");
  EXPECT_EQ(
      FrontierGuidance(frontier, 0.2L, "0.2"),
      vertex + "Цель 0.2 выше неё: портфель эффективен, больший риск даёт большую доходность.");
  EXPECT_EQ(FrontierGuidance(frontier, frontier.MinVarianceReturn(), "0.1251"),
            vertex + "Цель 0.1251 совпадает с ней: это и есть портфель минимального риска.");
}

TEST(EfficientFrontierTest, NoFrontierWithoutAPositiveDefiniteSpread) {
  // Sums that leave no positive spread must give no frontier.
  EXPECT_FALSE(UnconstrainedFrontier(ClosedFormSums{20, 3, 3, 0.45L}).Exists());
  EXPECT_FALSE(UnconstrainedFrontier(ClosedFormSums{-1, 3, 3, 10}).Exists());
}

}  // namespace
}  // namespace kelvora
