/*
 * Checks the backtest against values worked by hand on a seven-return, two-security fixture, then
 * checks properties on generated data. The fixture tests follow drifting holdings, trading costs,
 * held-over decisions and drawdown statistics for the target, long-only and equal rules. The
 * look-ahead test reruns the backtest with the returns after each decision point changed, and
 * requires that nothing decided up to that point moves. The option tests require each bad option
 * to be refused with its own status and no runs. The stop test raises the stop flag from the
 * progress callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "backtest/Backtest.h"
#include "backtest/BacktestStatistics.h"

namespace kelvora {
namespace {

// The relative tolerance is 1e-15 of the expected value, and 1e-18 is added so that an expected
// zero still passes. The comparison itself is done in double.
constexpr Extended kTight = 1e-15L;

// Two securities, seven returns, one period a year. With two securities the weights at a
// target return follow from the means alone: w_A = (E - mu_B) / (mu_A - mu_B).
//   returns 1..3: mu_A = 0.1, mu_B = 0.02  -> at E = 0.05, w = (0.375, 0.625)
//   returns 3..5: mu_A = 0,   mu_B = 0.03  -> at E = 0.05, w = (-2/3, 5/3); out of long-only reach
//   returns 1..5: mu_A = 0.02, mu_B = 0.022 -> at E = 0.05, w = (-14, 15)
BacktestInput TwoSecurities() {
  // Values are stored row by row, return t of A then return t of B, as the means in the comment
  // above confirm: rows 1..3 give A 0.3/3 and B 0.06/3.
  const std::vector<Extended> returns = {0.1L, 0.0L,  0.0L,  0.02L, 0.2L,   0.04L, -0.1L,
                                         0.0L, -0.1L, 0.05L, 0.1L,  -0.02L, 0.05L, 0.0L};
  BacktestInput input;
  input.estimation = SeriesMatrix(7, 2);
  input.estimation.values = returns;
  // The same series is used to estimate the weights and to grow the holdings, so the hand traces
  // need only one table.
  input.growth = input.estimation;
  return input;
}

// A window of 3 with decisions every 2 returns gives decisions after returns 3 and 5. A cost of
// 100 basis points is the 1% used in the traces.
BacktestOptions FixtureOptions() {
  BacktestOptions options;
  options.window = 3;
  options.every = 2;
  options.rules = {BacktestRule::Target, BacktestRule::LongOnly, BacktestRule::Equal};
  options.target = 0.05L;
  options.costBasisPoints = 100;
  options.periodsPerYear = 1;
  return options;
}

// ASSERT stops the check on a size mismatch, so the loop never reads past the shorter vector.
void ExpectNear(const std::vector<Extended>& actual, const std::vector<Extended>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(static_cast<double>(actual[k]), static_cast<double>(expected[k]),
                static_cast<double>(kTight * std::abs(expected[k]) + 1e-18L))
        << "at " << k;
  }
}

// Decisions after returns 3 and 5; values at 3 (the free first investment), then after each
// return, a later trade's cost of 1% of the traded value taken at its own date.
TEST(BacktestFixture, DriftCostsAndHeldOverByHand) {
  const std::atomic<bool> stop{false};
  // The stop flag is never raised, so the run must reach Solved.
  const BacktestResult result = RunBacktest(TwoSecurities(), FixtureOptions(), stop);
  ASSERT_EQ(result.status, BacktestStatus::Solved);
  ASSERT_EQ(result.runs.size(), 3u);
  // The runs come back in the order of options.rules.
  const RuleRun& target = result.runs[0];
  const RuleRun& longOnly = result.runs[1];
  const RuleRun& equal = result.runs[2];

  // Held (0.375, 0.625) through returns 4 and 5: 0.3375 + 0.625, then 0.30375 + 0.65625.
  // At 5 the target trades to (-2/3, 5/3) of 0.96: traded |-0.64 - 0.30375| + |1.6 - 0.65625|.
  const Extended traded = 0.94375L + 0.94375L;
  // Here traded is 1.8875, so afterCost = 0.96 - 0.018875 = 0.941125.
  const Extended afterCost = 0.96L - 0.01L * traded;
  ExpectNear(target.values,
             {1.0L, 0.9625L, afterCost, afterCost * (-2.0L / 3 * 1.1L + 5.0L / 3 * 0.98L),
              afterCost * (-2.0L / 3 * 1.1L * 1.05L + 5.0L / 3 * 0.98L)});
  ExpectNear(target.periods[1].weights, {-2.0L / 3, 5.0L / 3});
  // Turnover is the traded value divided by the value before the trade: 1.8875 / 0.96.
  EXPECT_NEAR(static_cast<double>(target.periods[1].turnover), static_cast<double>(traded / 0.96L),
              1e-15);

  // Long-only cannot reach 0.05 from returns 3..5 and keeps its drifted holdings, untraded.
  ExpectNear(longOnly.values,
             {1.0L, 0.9625L, 0.96L, 0.334125L + 0.643125L, 0.334125L * 1.05L + 0.643125L});
  // The first decision, on returns 1..3, reaches 0.05 with long weights (0.375, 0.625), so only
  // the second decision is held over.
  EXPECT_EQ(longOnly.periods[0].status, DecisionStatus::Solved);
  EXPECT_EQ(longOnly.periods[1].status, DecisionStatus::TargetOutOfReach);
  // A held-over decision reports its drifted weights, 0.30375 and 0.65625 of 0.96, as its weights.
  ExpectNear(longOnly.periods[1].weights, {0.30375L / 0.96L, 0.65625L / 0.96L});
  EXPECT_EQ(longOnly.periods[1].turnover, 0.0L);

  // Equal weights drift to (0.405, 0.525) and trade 0.06 each way back to 0.465.
  const Extended equalAfterCost = 0.93L - 0.01L * 0.12L;
  // Each half grows by 1.1 and 0.98 through return 6, so the total factor is 1.04. The last value
  // carries each half's own drift through returns 6 and 7.
  ExpectNear(equal.values, {1.0L, 0.95L, equalAfterCost, equalAfterCost * 1.04L,
                            equalAfterCost * (0.5L * 1.1L * 1.05L + 0.5L * 0.98L)});

  const BacktestStatistics statistics = ComputeStatistics(longOnly, 1, 0.0L);
  EXPECT_EQ(statistics.heldOver, 1u);
  EXPECT_EQ(statistics.turnover, 0.0L);  // the one later decision traded nothing
  // The values peak at 1.0 at index 0 and fall to 0.96 at index 2. They then reach 0.97725 and
  // about 0.994 but never return to 1, so index 2 stays the trough.
  EXPECT_NEAR(static_cast<double>(statistics.maxDrawdown), 1.0 - 0.96, 1e-15);
  EXPECT_EQ(statistics.peak, 0u);
  EXPECT_EQ(statistics.trough, 2u);
}

TEST(BacktestFixture, ExpandingWindowGrowsFromTheFirst) {
  BacktestOptions options = FixtureOptions();
  options.expanding = true;
  const std::atomic<bool> stop{false};
  const BacktestResult result = RunBacktest(TwoSecurities(), options, stop);
  ASSERT_EQ(result.status, BacktestStatus::Solved);
  ExpectNear(result.runs[0].periods[0].weights, {0.375L, 0.625L});
  // The second window grows to returns 1..5, with means 0.02 and 0.022, so w_A = 0.028 / -0.002 =
  // -14.
  ExpectNear(result.runs[0].periods[1].weights, {-14.0L, 15.0L});
}

// A target no window reaches leaves long-only in cash: flat at 1, every decision held over.
TEST(BacktestFixture, NoAnswerYetStaysInCash) {
  BacktestOptions options = FixtureOptions();
  // Both windows have means below 0.15 (at most 0.1 and 0.03), so long-only never reaches the
  // target.
  options.target = 0.15L;
  const std::atomic<bool> stop{false};
  const BacktestResult result = RunBacktest(TwoSecurities(), options, stop);
  ASSERT_EQ(result.status, BacktestStatus::Solved);
  const RuleRun& longOnly = result.runs[1];
  EXPECT_EQ(longOnly.values, std::vector<Extended>(5, 1.0L));
  for (const HoldingPeriod& period : longOnly.periods) {
    EXPECT_EQ(period.status, DecisionStatus::TargetOutOfReach);
    EXPECT_TRUE(period.weights.empty());
  }
  // Both decisions count as held over.
  EXPECT_EQ(ComputeStatistics(longOnly, 1, 0.0L).heldOver, 2u);
}

BacktestInput Generated(std::size_t periods, std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0.0, 0.01);
  BacktestInput input;
  input.estimation = SeriesMatrix(periods, count);
  for (std::size_t t = 0; t < periods; ++t) {
    const double market = noise(generator);
    for (std::size_t s = 0; s < count; ++s) {
      // Each return is a common market draw plus its own noise, with a mean of 0.0004 times (s +
      // 1). The seed fixes the series.
      input.estimation(t, s) = 0.0004L * static_cast<Extended>(s + 1) + market + noise(generator);
    }
  }
  input.growth = input.estimation;
  return input;
}

// Changing every return after the one a decision first applies to changes nothing decided
// at or before it: its weights, its ex-ante risk, the values up to that return.
TEST(BacktestLookAhead, LaterReturnsChangeNothingDecidedBefore) {
  // All four combinations of expanding and shrinkage are run, and each rule in kAllBacktestRules
  // is checked.
  for (const bool expanding : {false, true}) {
    for (const bool shrink : {false, true}) {
      SCOPED_TRACE(testing::Message() << "expanding " << expanding << " shrink " << shrink);
      BacktestOptions options;
      options.window = 20;
      options.expanding = expanding;
      options.every = 5;
      options.shrink = shrink;
      options.rules.assign(std::begin(kAllBacktestRules), std::end(kAllBacktestRules));
      options.target = 0.15L;
      options.riskFree = 0.01L;
      options.costBasisPoints = 10;
      const BacktestInput input = Generated(60, 4, 7);
      const std::atomic<bool> stop{false};
      const BacktestResult base = RunBacktest(input, options, stop);
      ASSERT_EQ(base.status, BacktestStatus::Solved);
      for (const std::size_t d : DecisionPoints(60, options)) {
        BacktestInput changed = input;
        for (std::size_t t = d + 1; t < 60; ++t) {
          for (std::size_t s = 0; s < 4; ++s) {
            // Mirroring each return about 0.015 changes every later return, so the final value
            // must differ.
            changed.estimation(t, s) = changed.growth(t, s) = 0.03L - input.estimation(t, s);
          }
        }
        const BacktestResult after = RunBacktest(changed, options, stop);
        ASSERT_EQ(after.status, BacktestStatus::Solved);
        for (std::size_t r = 0; r < base.runs.size(); ++r) {
          const RuleRun& was = base.runs[r];
          const RuleRun& now = after.runs[r];
          // Periods are walked in decision order up to the first one decided after d. Exact
          // equality requires results that are identical, not merely close.
          for (std::size_t k = 0; k < was.periods.size() && was.periods[k].decision <= d; ++k) {
            EXPECT_EQ(now.periods[k].status, was.periods[k].status);
            EXPECT_EQ(now.periods[k].weights, was.periods[k].weights);
            EXPECT_EQ(now.periods[k].exAnteRisk, was.periods[k].exAnteRisk);
          }
          // values[0] follows return `window`, so the values through return index d number d -
          // window + 2.
          const std::size_t kept = d + 1 - options.window + 1;
          EXPECT_TRUE(std::equal(was.values.begin(), was.values.begin() + kept, now.values.begin()))
              << BacktestRuleName(was.rule) << " at " << d;
          EXPECT_NE(was.values.back(), now.values.back()) << BacktestRuleName(was.rule);
        }
      }
    }
  }
}

TEST(BacktestOptionsCheck, RefusalsNameTheirCause) {
  struct Case {
    const char* name;
    void (*change)(BacktestOptions&);
    BacktestStatus status;
  };
  // Each case changes one option of the fixture, and every case starts from a fresh copy.
  const Case cases[] = {
      {"window of one", [](BacktestOptions& o) { o.window = 1; }, BacktestStatus::WindowTooShort},
      {"window of N unshrunk", [](BacktestOptions& o) { o.window = 2; },
       BacktestStatus::WindowTooShort},
      {"window of all returns", [](BacktestOptions& o) { o.window = 7; },
       BacktestStatus::HistoryTooShort},
      {"every 0", [](BacktestOptions& o) { o.every = 0; }, BacktestStatus::BadOption},
      {"no rules", [](BacktestOptions& o) { o.rules.clear(); }, BacktestStatus::BadOption},
      {"a rule twice", [](BacktestOptions& o) { o.rules.push_back(BacktestRule::Equal); },
       BacktestStatus::BadOption},
      {"negative cost", [](BacktestOptions& o) { o.costBasisPoints = -1; },
       BacktestStatus::BadOption},
      {"target not a number", [](BacktestOptions& o) { o.target = std::nanl(""); },
       BacktestStatus::BadOption},
  };
  const std::atomic<bool> stop{false};
  for (const Case& c : cases) {
    BacktestOptions options = FixtureOptions();
    c.change(options);
    const BacktestResult result = RunBacktest(TwoSecurities(), options, stop);
    EXPECT_EQ(result.status, c.status) << c.name;
    // A refused run returns no runs at all.
    EXPECT_TRUE(result.runs.empty()) << c.name;
  }
  // Shrinkage mends a window of no more returns than securities.
  BacktestOptions shrunk = FixtureOptions();
  shrunk.window = 2;
  shrunk.shrink = true;
  EXPECT_EQ(RunBacktest(TwoSecurities(), shrunk, stop).status, BacktestStatus::Solved);
}

TEST(BacktestStop, StopsBeforeTheNextDecision) {
  std::atomic<bool> stop{false};
  std::size_t seen = 0;
  BacktestOptions options = FixtureOptions();
  options.window = 20;
  const BacktestResult result =
      RunBacktest(Generated(60, 4, 3), options, stop, [&](std::size_t done, std::size_t) {
        seen = done;
        stop = true;
      });
  EXPECT_EQ(result.status, BacktestStatus::Stopped);
  // A stopped run keeps no partial runs.
  EXPECT_TRUE(result.runs.empty());
  EXPECT_EQ(seen, 1u);
}

}  // namespace
}  // namespace kelvora
