// An order in whole lots for a budget of 10 000 000 at N = 100: long-only weights, and weights
// with short sales. The goal: under 100 ms.

#include <benchmark/benchmark.h>

#include <atomic>
#include <random>

#include "calc/LotAllocation.h"

namespace {

constexpr int kSecurities = 100;
constexpr long double kBudget = 1e7L;

// Prices from 1 to 10 000 (log-uniform) in lots of 1, 10, 100 or 1000; a few weights zero
// and, with shorts, a quarter of them negative; the weights sum to one.
kelvora::LotOrderInput Problem(bool shorts, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const long double lotSizes[] = {1, 10, 100, 1000};
  kelvora::LotOrderInput in;
  in.budget = kBudget;
  long double sum = 0;
  for (int i = 0; i < kSecurities; ++i) {
    long double w = unit(random) < 0.1 ? 0.0L : unit(random);
    if (shorts && unit(random) < 0.25) w = -0.5L * w;
    in.weights.push_back(w);
    sum += w;
    in.prices.push_back(std::round(100 * std::pow(10.0L, 4 * unit(random))) / 100);
    in.lots.push_back(lotSizes[random() % 4]);
  }
  for (long double& w : in.weights) w /= sum;
  return in;
}

void Allocate(benchmark::State& state, bool shorts) {
  const std::atomic<bool> stop{false};
  unsigned seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    const kelvora::LotOrderInput in = Problem(shorts, seed++ % 8);
    state.ResumeTiming();
    const kelvora::LotOrder order = kelvora::AllocateLots(in, {}, stop);
    if (!order.proven) state.SkipWithError("the search gave up");
    benchmark::DoNotOptimize(order.cash);
  }
}

void BM_LotsLongOnly(benchmark::State& state) {
  Allocate(state, false);
}
void BM_LotsWithShorts(benchmark::State& state) {
  Allocate(state, true);
}

BENCHMARK(BM_LotsLongOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LotsWithShorts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
