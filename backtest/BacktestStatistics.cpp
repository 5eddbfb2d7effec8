/*
 * Derives one rule's statistics from its value series: ComputeStatistics forms the period returns
 * V_t / V_{t-1} - 1 and their annualised mean, growth, volatility and Sharpe ratio, then Drawdown
 * walks the values and Turnover walks the holding periods.
 */
#include "backtest/BacktestStatistics.h"

#include <cmath>
#include <limits>

namespace kelvora {

namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

void Drawdown(const std::vector<Extended>& values, BacktestStatistics& statistics) {
  // Tracks the index of the running maximum; a strict > keeps the earlier of equal peaks. Example:
  // values [1, 1.2, 0.9, 1.1] give peak 1, trough 2 and drawdown 0.25.
  std::size_t peak = 0;
  for (std::size_t t = 1; t < values.size(); ++t) {
    if (values[t] > values[peak]) peak = t;
    const Extended drawdown = 1.0L - values[t] / values[peak];
    if (drawdown > statistics.maxDrawdown) {
      statistics.maxDrawdown = drawdown;
      statistics.peak = peak;
      statistics.trough = t;
    }
  }
}

// Averages turnover only over the periods after the first solved decision, so the free first
// investment is left out; held-over periods add their turnover of 0 and count as trades.
void Turnover(const RuleRun& run, BacktestStatistics& statistics) {
  bool invested = false;
  std::size_t trades = 0;
  Extended sum = 0.0L;
  for (const HoldingPeriod& period : run.periods) {
    const bool solved = period.status == DecisionStatus::Solved;
    if (!solved) ++statistics.heldOver;
    if (invested) {
      sum += period.turnover;
      ++trades;
    }
    invested = invested || solved;
  }
  statistics.turnover = trades > 0 ? sum / static_cast<Extended>(trades) : 0.0L;
}

}  // namespace

BacktestStatistics ComputeStatistics(const RuleRun& run, int periodsPerYear, Extended riskFree) {
  BacktestStatistics statistics;
  const std::vector<Extended>& values = run.values;
  const std::size_t n = values.size() - 1;
  const auto annual = static_cast<Extended>(periodsPerYear);
  Extended mean = 0.0L;
  for (std::size_t t = 1; t <= n; ++t) mean += values[t] / values[t - 1] - 1.0L;
  mean /= static_cast<Extended>(n);
  Extended squares = 0.0L;
  for (std::size_t t = 1; t <= n; ++t) {
    const Extended deviation = values[t] / values[t - 1] - 1.0L - mean;
    squares += deviation * deviation;
  }
  statistics.annualReturn = mean * annual;
  // Example: values rising from 1 to 1.1 over n = 252 returns with P = 252 give growth 0.1.
  statistics.growth = std::pow(values[n] / values[0], annual / static_cast<Extended>(n)) - 1.0L;
  statistics.volatility =
      n >= 2 ? std::sqrt(squares / static_cast<Extended>(n - 1) * annual) : kNaN;
  // A NaN volatility fails the comparison too, so the Sharpe ratio is NaN then as well.
  statistics.sharpe = statistics.volatility > 0.0L
                          ? (statistics.annualReturn - riskFree) / statistics.volatility
                          : kNaN;
  Drawdown(values, statistics);
  Turnover(run, statistics);
  return statistics;
}

}  // namespace kelvora
