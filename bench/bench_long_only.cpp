// The whole long-only frontier, every corner of both branches, at N = 100, 1000 and 2000: the
// checks of the covariance, both critical-line walks (one on each of two threads) and the
// corners' returns and risks; and one target's answer at N = 100, as a user asks for it.
// Times are wall-clock; the CPU column is the whole process's, both threads together.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "calc/BoundedCheck.h"
#include "calc/LongOnlyFrontier.h"

namespace kelvora {
namespace {

// A factor model, as covariances of real returns tend to be: Sigma = B B' + D with a few
// factors and specific variances, and returns spread so that most securities are held
// somewhere along the frontier.
struct Problem {
  std::vector<Extended> mu;
  std::vector<Extended> sigma;
};

Problem MakeProblem(std::uint32_t n) {
  constexpr std::uint32_t kFactors = 5;
  std::mt19937_64 random(n);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> loadings(static_cast<std::size_t>(n) * kFactors);
  for (double& b : loadings) b = 0.1 * normal(random);
  Problem p{std::vector<Extended>(n), std::vector<Extended>(static_cast<std::size_t>(n) * n)};
  for (std::uint32_t i = 0; i < n; ++i) {
    p.mu[i] = 0.02L + 0.15L * static_cast<Extended>(uniform(random));
    for (std::uint32_t j = 0; j <= i; ++j) {
      Extended s = 0.0L;
      for (std::uint32_t f = 0; f < kFactors; ++f) {
        s += static_cast<Extended>(loadings[i * kFactors + f] * loadings[j * kFactors + f]);
      }
      p.sigma[i * n + j] = p.sigma[j * n + i] = s;
    }
    p.sigma[i * n + i] += 0.01L + 0.04L * static_cast<Extended>(uniform(random));
  }
  return p;
}

using bench::ThreadSeconds;

void BM_LongOnlyFrontier(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const Problem problem = MakeProblem(n);
  std::size_t corners = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LongOnlySolver solver(n, problem.mu, problem.sigma);
    state.ResumeTiming();
    const LongOnlyFrontier& frontier = solver.Solve(std::atomic<bool>{false});
    if (frontier.status != LongOnlyStatus::Solved) state.SkipWithError("not solved");
    corners = frontier.efficient.size() + frontier.inefficient.size();
    benchmark::DoNotOptimize(frontier.efficient.back().risk);
  }
  state.counters["corners"] = static_cast<double>(corners);
}

BENCHMARK(BM_LongOnlyFrontier)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One answer at N = 100 from the checks of the problem to the checked weights, at a quarter,
// half and three quarters of the way from the lowest return to the highest: the peers
// (scripts/compare-long-only.py) solve the same problems in-process.
void BM_LongOnlyOneTarget(benchmark::State& state) {
  constexpr std::uint32_t n = 100;
  const Problem problem = MakeProblem(n);
  const auto [low, high] = std::minmax_element(problem.mu.begin(), problem.mu.end());
  const Extended target = *low + (*high - *low) * static_cast<Extended>(state.range(0)) / 4;
  for (auto _ : state) {
    state.PauseTiming();
    LongOnlySolver solver(n, problem.mu, problem.sigma);
    state.ResumeTiming();
    const LongOnlyPortfolio portfolio = solver.SolveAt(target, std::atomic<bool>{false});
    if (portfolio.status != LongOnlyStatus::Solved) state.SkipWithError("not solved");
    benchmark::DoNotOptimize(portfolio.risk);
  }
}

BENCHMARK(BM_LongOnlyOneTarget)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The check every long-only answer passes before it is given (budget, target, bounds), alone:
// its share of the answer it guards is this time over BM_LongOnlyFrontier's.
void BM_LongOnlyCheck(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const Problem problem = MakeProblem(n);
  LongOnlySolver solver(n, problem.mu, problem.sigma);
  const LongOnlyFrontier& frontier = solver.Solve(std::atomic<bool>{false});
  const Extended target = (frontier.minReturn + frontier.maxReturn) / 2.0L;
  const LongOnlyPortfolio portfolio = solver.PortfolioAt(target);
  if (portfolio.status != LongOnlyStatus::Solved) {
    state.SkipWithError("not solved");
    return;
  }
  const std::vector<Extended> lower(n, 0.0L);
  const std::vector<Extended> upper(n, 1.0L);
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const TBoundedCheck check =
        CheckBoundedAnswer(portfolio.weights, problem.sigma, problem.mu, target, lower, upper);
    const double end = ThreadSeconds();
    benchmark::DoNotOptimize(check.sumResidual);
    state.SetIterationTime(end - start);
  }
}

BENCHMARK(BM_LongOnlyCheck)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
