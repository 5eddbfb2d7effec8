// A backtest of ten years of daily returns (2520 dates) of 100 securities, a year's window,
// a decision every month (21 returns, 108 decisions), every rule; the goal is under 2 s on
// one core. Also the rules of one solver alone, to show where the time goes.

#include <benchmark/benchmark.h>

#include <random>

#include "BenchSupport.h"
#include "backtest/Backtest.h"

namespace kelvora {
namespace {

constexpr std::size_t kDates = 2520;
constexpr std::size_t kSecurities = 100;

// Returns with a common market factor and a drift that differs by security.
BacktestInput MakeReturns() {
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0, 0.01);
  BacktestInput input;
  input.estimation = SeriesMatrix(kDates, kSecurities);
  for (std::size_t t = 0; t < kDates; ++t) {
    const double market = noise(random);
    for (std::size_t s = 0; s < kSecurities; ++s) {
      input.estimation(t, s) =
          static_cast<Extended>(0.0002 + 0.00001 * static_cast<double>(s) + market + noise(random));
    }
  }
  input.growth = input.estimation;
  return input;
}

void RunRules(benchmark::State& state, std::vector<BacktestRule> rules) {
  const BacktestInput input = MakeReturns();
  BacktestOptions options;
  options.window = 252;
  options.every = 21;
  options.rules = std::move(rules);
  options.target = 0.1L;
  options.costBasisPoints = 10;
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    const double start = bench::ThreadSeconds();
    const BacktestResult result = RunBacktest(input, options, stop);
    state.SetIterationTime(bench::ThreadSeconds() - start);
    if (result.status != BacktestStatus::Solved) {
      state.SkipWithError("not solved");
      break;
    }
    benchmark::DoNotOptimize(result.runs.data());
  }
}

void BM_BacktestAllRules(benchmark::State& state) {
  RunRules(state, {std::begin(kAllBacktestRules), std::end(kAllBacktestRules)});
}
void BM_BacktestUnconstrained(benchmark::State& state) {
  RunRules(state, {BacktestRule::Target, BacktestRule::MinVariance, BacktestRule::MaxSharpe});
}
void BM_BacktestLongOnly(benchmark::State& state) {
  RunRules(state, {BacktestRule::LongOnly, BacktestRule::MinVarianceLongOnly});
}
void BM_BacktestEqual(benchmark::State& state) {
  RunRules(state, {BacktestRule::Equal});
}
BENCHMARK(BM_BacktestAllRules)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BacktestUnconstrained)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BacktestLongOnly)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BacktestEqual)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
