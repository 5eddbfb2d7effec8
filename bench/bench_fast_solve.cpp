// The factorisation in double precision with refinement (SolveFastClosedForm) from N = 100 to
// 5000, beside the elimination it replaces above the window's range (N = 100 to 1000, one
// thread). Goals: N = 1000 within twice numpy's solve of the same bordered system
// (scripts/compare-numpy.py), N = 5000 in under 10 s of CPU.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "calc/ClosedForm.h"
#include "calc/FastClosedForm.h"

namespace kelvora {
namespace {

using bench::ThreadSeconds;

// A one-factor covariance, 0.04 b_i b_j with b around 1, specific variances 0.01 to 0.05 and
// a small symmetric disturbance (spectral radius below the least specific variance, so V stays
// positive definite; condition of order 10^3), returns 0.02 to 0.2, loaded as the command
// loads a problem. O(n^2), so that N = 5000 is quick to set up.
void Load(const ClosedFormStorage& s, std::uint32_t n) {
  std::mt19937_64 random(n);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> beta(n);
  for (double& b : beta) b = 1.0 + 0.3 * unit(random);
  const double disturbance = 0.004 / std::sqrt(static_cast<double>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = 0.02L + 0.18L * static_cast<Extended>(i) / n;
    s.cov[i][i] = static_cast<Extended>(0.04 * beta[i] * beta[i] + 0.03 + 0.02 * unit(random));
    for (std::uint32_t j = 0; j < i; ++j) {
      s.cov[i][j] = s.cov[j][i] =
          static_cast<Extended>(0.04 * beta[i] * beta[j] + disturbance * unit(random));
    }
  }
}

void BM_FastSolve(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  ClosedFormBuffers buffers(n, ClosedFormSpace::ValuesOnly);
  Load(buffers.Storage(), n);
  const std::atomic<bool> stop{false};
  int steps = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const FastClosedFormResult result = SolveFastClosedForm(buffers.Storage(), 0.11L, stop);
    state.SetIterationTime(ThreadSeconds() - start);
    if (result.status != FastClosedFormStatus::Solved) {
      state.SkipWithError("not solved");
      break;
    }
    steps = result.steps;
    benchmark::DoNotOptimize(result.answer.risk);
  }
  state.counters["steps"] = steps;
}

void BM_EliminationSolve(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  ClosedFormOptions options;
  options.workers = 1;
  for (auto _ : state) {
    state.PauseTiming();
    ClosedFormBuffers buffers(n);
    Load(buffers.Storage(), n);
    state.ResumeTiming();
    const std::atomic<bool> stop{false};
    const double start = ThreadSeconds();
    const ClosedFormResult result = SolveClosedForm(buffers.Storage(), 0.11L, stop, options);
    state.SetIterationTime(ThreadSeconds() - start);
    if (!result.HasWeights()) state.SkipWithError("not solved");
    benchmark::DoNotOptimize(result.risk);
  }
}

BENCHMARK(BM_FastSolve)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminationSolve)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
