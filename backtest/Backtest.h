#pragma once

// A backtest: the rules' answers replayed over a history of returns r_1 .. r_T. At each
// decision d (W, W + K, W + 2K, ... while d < T) the returns of the window (d - W + 1 .. d,
// or 1 .. d when expanding) are estimated as kelvora-estimate estimates a history (mean and
// sample covariance times the periods per year, optionally shrunk), each rule is solved on
// them exactly, and its weights are held from return d + 1 on, drifting with the securities'
// returns, until the next decision. A rule whose answer fails at a decision keeps what it
// holds (nothing, before its first answer) and the decision is counted as held over.
// Costs: at a decision after a rule's first investment, cost = bp / 10^4 x sum |w V - h| (the
// traded value, from the holdings h before the trade), taken from the value V before the
// new weights are applied. The first investment is free: each value starts at 1.
// Returns a status and numbers only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "backtest/BacktestRule.h"
#include "backtest/RuleWeights.h"
#include "estimate/SeriesMatrix.h"
#include "platform/Extended.h"

namespace kelvora {

struct BacktestOptions {
  // The window W, and whether the window grows from W at every decision.
  std::size_t window = 0;
  bool expanding = false;
  // A decision every K returns.
  std::size_t every = 1;
  // Each rule at most once, in the order of the results.
  std::vector<BacktestRule> rules;
  // Annual, as the estimates are; used by the rules that need a target.
  Extended target = 0.0L;
  bool shrink = false;
  // Transaction costs in basis points of the traded value.
  Extended costBasisPoints = 0.0L;
  // Annual risk-free rate: the tangency portfolio's and the Sharpe ratio's.
  Extended riskFree = 0.0L;
  int periodsPerYear = 252;
};

struct BacktestInput {
  // T x N returns the estimates are made from (simple, log, or as given).
  SeriesMatrix estimation;
  // T x N simple returns the holdings grow by (for prices, p_t / p_{t-1} - 1).
  SeriesMatrix growth;
};

enum class BacktestStatus : std::uint8_t {
  Solved,
  Stopped,
  // W below 2, or no more than N without shrinkage (a singular sample covariance).
  WindowTooShort,
  // W >= T: no decision applies to any return.
  HistoryTooShort,
  // K below 1, no rules, a rule twice, a negative cost, or a value not finite.
  BadOption,
};

// What one decision left a rule holding, from return `first` to `last` (from 1).
struct HoldingPeriod {
  std::size_t decision = 0;  // the decision's return index d
  std::size_t first = 0;     // d + 1
  std::size_t last = 0;
  DecisionStatus status = DecisionStatus::Solved;  // anything but Solved: held over
  // Annualised: sqrt(w'Sigma w) of the weights held, on the decision's estimate (0 in cash);
  // the sample standard deviation of the held portfolio's returns before costs over the
  // period, times sqrt(periods per year) (NaN for fewer than two returns).
  Extended exAnteRisk = 0.0L;
  Extended realisedRisk = 0.0L;
  // sum |w - h / V| of the trade (0 when held over or free).
  Extended turnover = 0.0L;
  // The weights held from the decision on: the decided ones, or when held over the drifted
  // ones; empty in cash.
  std::vector<Extended> weights;
};

struct RuleRun {
  BacktestRule rule = BacktestRule::Equal;
  // T - W + 1 values: values[0] = 1 at decision W, values[k] after return W + k.
  std::vector<Extended> values;
  std::vector<HoldingPeriod> periods;
};

struct BacktestResult {
  BacktestStatus status = BacktestStatus::Stopped;
  std::vector<RuleRun> runs;
};

// Called after each decision with the decisions done and their total; on the caller's thread.
using BacktestProgress = std::function<void(std::size_t done, std::size_t total)>;

// Expects: equally shaped matrices with T >= 2 rows and N >= 2 columns of finite values,
// growth above -1; `stop` only going false -> true. Returns Solved with one run per rule, a
// refusal of the options with no runs, or Stopped (polled at each decision and inside the
// solvers) with no runs.
BacktestResult RunBacktest(const BacktestInput& input, const BacktestOptions& options,
                           const std::atomic<bool>& stop, const BacktestProgress& progress = {});

// The decisions' return indices d for T returns (W, W + K, ... below T).
std::vector<std::size_t> DecisionPoints(std::size_t periods, const BacktestOptions& options);

// The annualised estimate of returns first .. last (from 1) of `returns`; nothing estimated
// (count 0) when a security's returns do not vary there.
WindowEstimate EstimateWindow(const SeriesMatrix& returns, std::size_t first, std::size_t last,
                              bool shrink, int periodsPerYear);

}  // namespace kelvora
