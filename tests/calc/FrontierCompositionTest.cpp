// The weights along the frontier: the unconstrained line against the closed form's own
// answers, and the long-only composition against the corners and the solver's answers between.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/FrontierComposition.h"
#include "calc/LongOnlyComposition.h"
#include "calc/LongOnlyFrontier.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

using Values = std::vector<Extended>;

const std::atomic<bool> kGo{false};

// The line of a closed-form solve of V (row-major) and m; the storage is kept for V^-1 1 and
// V^-1 m.
CompositionResult SolvedLine(const Values& cov, const Values& m) {
  const auto n = static_cast<std::uint32_t>(m.size());
  ClosedFormBuffers buffers(n);
  const ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = m[i];
    for (std::uint32_t j = 0; j < n; ++j) s.cov[i][j] = cov[i * n + j];
  }
  const ClosedFormResult r = SolveClosedForm(s, m[0], kGo);
  return LineComposition(r.sums, s.invOnes, s.invReturns, n, *std::min_element(m.begin(), m.end()),
                         *std::max_element(m.begin(), m.end()));
}

Values ClosedFormWeights(const Values& cov, const Values& m, Extended target) {
  const auto n = static_cast<std::uint32_t>(m.size());
  ClosedFormBuffers buffers(n);
  const ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = m[i];
    for (std::uint32_t j = 0; j < n; ++j) s.cov[i][j] = cov[i * n + j];
  }
  return SolveClosedForm(s, target, kGo).weights;
}

void ExpectNear(const Values& actual, const Values& expected, Extended tolerance,
                const std::string& where) {
  ASSERT_EQ(actual.size(), expected.size()) << where;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(LongNear(actual[i], expected[i], tolerance)) << where << ", weight " << i + 1;
}

// V = diag(1/16, 1/4), m = (1/8, 1/4): w(E) = (2, -1) + E (-8, 8), worked out by hand.
TEST(LineComposition, IsTheClosedFormRegrouped) {
  const Values diag{0.0625L, 0, 0, 0.25L};
  const CompositionResult two = SolvedLine(diag, {0.125L, 0.25L});
  ASSERT_EQ(two.status, CompositionStatus::Solved);
  ExpectNear(two.composition[0].WeightsAt(0.1875L), {0.5L, 0.5L}, 0, "E = 0.1875");
  ExpectNear(two.composition[0].WeightsAt(0.125L), {1, 0}, 0, "E = 0.125");

  const Values three{0.04L, 0.01L, 0, 0.01L, 0.09L, 0.02L, 0, 0.02L, 0.16L};
  const Values m{0.1L, 0.15L, 0.2L};
  const CompositionResult line = SolvedLine(three, m);
  ASSERT_EQ(line.status, CompositionStatus::Solved);
  ExpectNear(line.composition[0].WeightsAt(0.15L), {15.0L / 44, 14.0L / 44, 15.0L / 44}, 1e-18L,
             "the example");
  for (const Extended e : {0.1L, 0.123L, 0.17L, 0.2L})
    ExpectNear(line.composition[0].WeightsAt(e), ClosedFormWeights(three, m, e), 1e-17L,
               "E = " + std::to_string(static_cast<double>(e)));
}

TEST(LineComposition, RefusesEqualReturns) {
  EXPECT_EQ(SolvedLine({1, 0, 0, 1}, {0.1L, 0.1L}).status, CompositionStatus::NoFrontier);
}

// Asset 3 has the top return but is highly correlated with asset 2: corners (by return)
// 1 -> 1.5 (minimum variance) -> 5/3 -> 7/3 -> 3, worked out by hand.
const Values kLeavingMu{1, 2, 3};
const Values kLeavingSigma{1, 0, 0, 0, 1, 1.5L, 0, 1.5L, 4};

TEST(CornerComposition, MeetsEachCornerAndIsLinearBetween) {
  LongOnlySolver solver(3, kLeavingMu, kLeavingSigma);
  const CompositionResult result = LongOnlyComposition(solver.Solve(std::atomic<bool>{false}));
  ASSERT_EQ(result.status, CompositionStatus::Solved);
  const FrontierComposition& c = result.composition[0];
  const std::vector<const CornerPortfolio*> corners = solver.Frontier().ByReturn();
  ASSERT_EQ(c.Corners().size(), corners.size());
  for (const CornerPortfolio* corner : corners)
    EXPECT_EQ(c.WeightsAt(corner->ret), corner->weights) << static_cast<double>(corner->ret);
  // Hand-solved portfolios between the corners, and the solver's own at other targets.
  ExpectNear(c.WeightsAt(2), {1.0L / 6, 2.0L / 3, 1.0L / 6}, 1e-17L, "E = 2");
  ExpectNear(c.WeightsAt(1.25L), {0.75L, 0.25L, 0}, 1e-17L, "E = 1.25");
  for (const Extended e : {1.1L, 1.6L, 2.9L})
    ExpectNear(c.WeightsAt(e), solver.PortfolioAt(e).weights, 1e-17L,
               "E = " + std::to_string(static_cast<double>(e)));
  // Outside the range: the ends.
  EXPECT_EQ(c.WeightsAt(0), corners.front()->weights);
  EXPECT_EQ(c.WeightsAt(9), corners.back()->weights);
}

TEST(CornerComposition, RefusesCornersOutOfOrderOrOfDifferentSize) {
  const std::vector<std::vector<CompositionCorner>> bad = {
      {},
      {{1, {1, 0}}, {0.5L, {0, 1}}},
      {{1, {1, 0}}, {1, {0, 1}}},
      {{0, {1, 0}}, {1, {0, 0, 1}}},
  };
  for (std::size_t k = 0; k < bad.size(); ++k)
    EXPECT_EQ(CornerComposition(bad[k]).status, CompositionStatus::InvalidSize) << k;
}

// Every corner once, at its own weights, and the evenly spaced returns between, by return.
TEST(SampleComposition, MergesCornersIntoEvenSpacing) {
  const CompositionResult result =
      CornerComposition({{0, {1, 0}}, {0.3L, {0.4L, 0.6L}}, {0.5L, {0.5L, 0.5L}}, {1, {0, 1}}});
  ASSERT_EQ(result.status, CompositionStatus::Solved);
  const CompositionSample s = SampleComposition(result.composition[0], 3, kGo);
  ASSERT_EQ(s.status, CompositionStatus::Solved);
  const std::vector<std::pair<Extended, bool>> expected = {
      {0, true}, {0.3L, true}, {0.5L, true}, {1, true}};
  ASSERT_EQ(s.points.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(s.points[k].ret, expected[k].first) << k;
    EXPECT_EQ(s.points[k].corner, expected[k].second) << k;
  }
  const CompositionSample five = SampleComposition(result.composition[0], 5, kGo);
  ASSERT_EQ(five.points.size(), 6u);  // 0 0.25 0.3 0.5 0.75 1, nothing twice
  EXPECT_EQ(five.points[1].ret, 0.25L);
  EXPECT_FALSE(five.points[1].corner);
  ExpectNear(five.points[1].weights, {0.5L, 0.5L}, 1e-18L, "E = 0.25");
  const std::atomic<bool> stop{true};
  EXPECT_EQ(SampleComposition(result.composition[0], 5, stop).status, CompositionStatus::Stopped);
}

}  // namespace
}  // namespace kelvora::test
