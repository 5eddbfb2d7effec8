#pragma once

// The statistics of one rule's value series. With n = values - 1 period returns
// g_t = V_t / V_{t-1} - 1 (costs included) and P periods per year:
//   annual return     mean(g) x P (the arithmetic convention of the estimates);
//   growth            (V_n / V_0)^(P / n) - 1 (compounded, per year);
//   volatility        the sample standard deviation of g (divisor n - 1) x sqrt(P);
//   Sharpe ratio      (annual return - risk-free rate) / volatility;
//   maximum drawdown  the largest 1 - V_t / max_{s <= t} V_s, with the peak s and the trough t.
// NaN where a statistic is undefined (fewer than two returns, zero volatility).

#include <cstddef>
#include <vector>

#include "backtest/Backtest.h"
#include "platform/Extended.h"

namespace kelvora {

struct BacktestStatistics {
  Extended annualReturn = 0.0L;
  Extended growth = 0.0L;
  Extended volatility = 0.0L;
  Extended sharpe = 0.0L;
  Extended maxDrawdown = 0.0L;
  // Indices into the values: the peak before the largest drawdown and its trough (both 0
  // when the value never falls).
  std::size_t peak = 0;
  std::size_t trough = 0;
  // The mean turnover of the trades after the first investment (held-over decisions count
  // as 0); 0 with none.
  Extended turnover = 0.0L;
  std::size_t heldOver = 0;
};

// Expects: a run with at least two values.
BacktestStatistics ComputeStatistics(const RuleRun& run, int periodsPerYear, Extended riskFree);

}  // namespace kelvora
