// Solve against the floor of its arithmetic: the 2*N^3 element updates x - (a*b)/p of long
// doubles that Gauss-Jordan elimination cannot avoid, done in place with no snapshot copies.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "calc/ClosedForm.h"
#include "calc/ClosedFormCheck.h"
#include "calc/PackageCalcUnit.h"
#include "platform/CellTable.h"
#include "platform/Synchronizer.h"

namespace kelvora {
namespace {

// A well-conditioned problem (diagonally dominant, symmetric) so that no value grows into
// overflow or shrinks into slow denormals while the work repeats.
std::vector<std::vector<double>> MakeMatrix(int n) {
  std::mt19937_64 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> offDiagonal(-1.0, 1.0);
  std::vector<std::vector<double>> v(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    v[i][i] = n + 1.0;
    for (int j = 0; j < i; ++j) v[i][j] = v[j][i] = offDiagonal(random);
  }
  return v;
}

using bench::Text;
using bench::ThreadSeconds;

struct Tables {
  explicit Tables(int n) : grid(n + 1, n + 1), returns(2, n + 1), weights(2, n + 1) {
    const auto v = MakeMatrix(n);
    for (int r = 1; r <= n; ++r) {
      returns.SetCell(1, r, Text(0.05 + 0.01 * r));
      for (int c = 1; c <= n; ++c) grid.SetCell(c, r, Text(v[c - 1][r - 1]));
    }
  }
  TMemoryTable grid;
  TMemoryTable returns;
  TMemoryTable weights;
};

void BM_Solve(benchmark::State& state) {
  Synchronizer::SetMainThread();
  const int n = static_cast<int>(state.range(0));
  Tables tables(n);
  for (auto _ : state) {
    // Loading is not timed: a calculator is loaded once and solved once.
    TPackageCalculator calculator(&tables.grid, &tables.returns, &tables.weights, 0.1L);
    calculator.SetFreeOnTerminate(false);
    calculator.PrepareStorage();
    const double start = ThreadSeconds();
    const bool solved = calculator.Solve();
    const double end = ThreadSeconds();
    if (!solved) state.SkipWithError("Solve failed");
    benchmark::DoNotOptimize(calculator.MinRisk());
    state.SetIterationTime(end - start);
  }
}

// In-place Gauss-Jordan on V and on the identity beside it: every element of the two
// matrices outside the pivot row takes x - (a*b)/p once per step, the pivot row x / p.
void EliminateInPlace(std::vector<std::unique_ptr<long double[]>>& cov,
                      std::vector<std::unique_ptr<long double[]>>& inverse, int n) {
  for (int k = 0; k < n; ++k) {
    long double* const pivotRow = cov[k].get();
    long double* const pivotInverse = inverse[k].get();
    const long double p = pivotRow[k];
    for (int l = 0; l < n; ++l) {
      if (l == k) continue;
      long double* const row = cov[l].get();
      long double* const rowInverse = inverse[l].get();
      const long double factor = row[k];
      for (int j = 0; j < n; ++j) {
        row[j] = row[j] - (factor * pivotRow[j]) / p;
        rowInverse[j] = rowInverse[j] - (factor * pivotInverse[j]) / p;
      }
    }
    for (int j = 0; j < n; ++j) {
      pivotRow[j] = pivotRow[j] / p;
      pivotInverse[j] = pivotInverse[j] / p;
    }
  }
}

void BM_ArithmeticFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto v = MakeMatrix(n);
  std::vector<std::unique_ptr<long double[]>> cov(n);
  std::vector<std::unique_ptr<long double[]>> inverse(n);
  for (int i = 0; i < n; ++i) {
    cov[i] = std::make_unique<long double[]>(n);
    inverse[i] = std::make_unique<long double[]>(n);
  }
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        cov[i][j] = v[i][j];
        inverse[i][j] = i == j ? 1.0L : 0.0L;
      }
    }
    const double start = ThreadSeconds();
    EliminateInPlace(cov, inverse, n);
    const double end = ThreadSeconds();
    benchmark::DoNotOptimize(inverse[0][0]);
    benchmark::ClobberMemory();
    state.SetIterationTime(end - start);
  }
}

// The closed form with its elimination on `workers` threads (forced even below the crossover,
// to find it), in real time: what a user waits for. Loading is not timed.
void BM_SolveThreads(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  ClosedFormOptions options;
  options.workers = static_cast<unsigned>(state.range(1));
  options.minParallelSize = 0;
  const auto v = MakeMatrix(static_cast<int>(n));
  const std::atomic<bool> neverStop{false};
  for (auto _ : state) {
    state.PauseTiming();
    ClosedFormBuffers buffers(n);
    const ClosedFormStorage s = buffers.Storage();
    for (std::uint32_t i = 0; i < n; ++i) {
      s.returns[i] = 0.05L + 0.01L * i;
      for (std::uint32_t j = 0; j < n; ++j) s.cov[i][j] = v[i][j];
    }
    state.ResumeTiming();
    const ClosedFormResult result = SolveClosedForm(s, 0.1L, neverStop, options);
    if (result.status != ClosedFormStatus::Solved) state.SkipWithError("not solved");
    benchmark::DoNotOptimize(result.risk);
  }
  state.counters["workers"] = static_cast<double>(options.workers);
}

// The check of an answer against its own equations, alone: keeping V before the elimination
// (the symmetry test and the copy of its upper triangle) and evaluating the three residuals
// after it. Set beside BM_Solve/100 and BM_SolveThreads/1000/1, it must stay under 1% of them.
void BM_CheckAnswer(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const auto v = MakeMatrix(static_cast<int>(n));
  ClosedFormBuffers buffers(n);
  const ClosedFormStorage s = buffers.Storage();
  std::vector<Extended> diagonal(n), weights(n), residual(n), size(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = 0.05L + 0.01L * i;
    weights[i] = 1.0L / n;
    for (std::uint32_t j = 0; j < n; ++j) s.cov[i][j] = v[i][j];
  }
  for (auto _ : state) {
    const bool symmetric = KeepSymmetricCovariance(s, diagonal.data());
    const AnswerResiduals a = EvaluateAnswer(
        KeptCovariance{n, diagonal.data(), s.inversePrev}, s.returns, 0.1L, weights.data(),
        ConstraintBasis{s.returns, 0.0L, 1.0L}, 0.5L, 0.25L, residual.data(), size.data());
    benchmark::DoNotOptimize(symmetric);
    benchmark::DoNotOptimize(a.stationarityMiss);
  }
}

// One thread and every core; from 400 on the large problems, below it the crossover.
void ThreadArguments(benchmark::internal::Benchmark* b) {
  const auto cores = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (const std::int64_t n : {50, 100, 150, 200, 300, 400, 1000, 2000}) {
    b->Args({n, 1});
    if (cores > 1) b->Args({n, cores});
  }
}

BENCHMARK(BM_SolveThreads)
    ->Apply(ThreadArguments)
    ->ArgNames({"N", "workers"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Solve)->Arg(10)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAnswer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticFloor)
    ->Arg(10)
    ->Arg(100)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
