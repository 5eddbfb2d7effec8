// What running on a worker thread costs: a whole run at N securities (Start to OnFinish,
// served by the main thread's plain loop, until the calculator has destroyed itself) next
// to its two parts done on the calling thread, the load and Solve. The thread's overhead is
// the whole run less the load and Solve, and is measured apart by a run that computes
// nothing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "calc/PackageCalcUnit.h"
#include "platform/CellTable.h"
#include "platform/Synchronizer.h"
#include "platform/Thread.h"

namespace kelvora {
namespace {

constexpr Extended kTargetReturn = 0.05L;

// A diagonally dominant, hence positive definite, covariance grid and rising returns.
struct TProblemTables {
  explicit TProblemTables(int n) : grid(n + 1, n + 1), returns(2, n + 1), weights(2, n + 1) {
    for (int i = 1; i <= n; ++i) {
      returns.SetCell(1, i, std::to_string(0.01 * i));
      for (int j = 1; j <= n; ++j) grid.SetCell(i, j, i == j ? std::to_string(n) : "0.5");
    }
  }
  TMemoryTable grid;
  TMemoryTable returns;
  TMemoryTable weights;
};

// A calculator that never runs as a thread, for the load and Solve alone.
struct TCallerSideCalculator {
  explicit TCallerSideCalculator(TProblemTables& t)
      : calc(new TPackageCalculator(&t.grid, &t.returns, &t.weights, kTargetReturn)) {
    calc->SetFreeOnTerminate(false);
  }
  ~TCallerSideCalculator() { delete calc; }
  TPackageCalculator* calc;
};

void BM_LoadAlone(benchmark::State& state) {
  TProblemTables tables(static_cast<int>(state.range(0)));
  TCallerSideCalculator owner(tables);
  for (auto _ : state) owner.calc->PrepareStorage();
}

void BM_SolveAlone(benchmark::State& state) {
  TProblemTables tables(static_cast<int>(state.range(0)));
  TCallerSideCalculator owner(tables);
  for (auto _ : state) {
    state.PauseTiming();
    owner.calc->PrepareStorage();  // Solve works in place on the loaded storage
    state.ResumeTiming();
    if (!owner.calc->Solve()) state.SkipWithError("Solve failed");
  }
}

void BM_WholeRun(benchmark::State& state) {
  Synchronizer::SetMainThread();
  TProblemTables tables(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bool finished = false;
    auto* calc =
        new TPackageCalculator(&tables.grid, &tables.returns, &tables.weights, kTargetReturn);
    calc->OnFinish = [&finished](TObject*) { finished = true; };
    calc->SetPriority(TThreadPriority::tpHigher);
    calc->Start();
    while (!finished) Synchronizer::CheckSynchronize(std::chrono::seconds(10));
    Synchronizer::WaitForThreads();  // the calculator has destroyed itself
  }
}

// The thread's part of a run with nothing to compute: create, resume, hand two calls to the
// main thread (the result and the finish), destroy itself, and be waited for.
class TEmptyRun final : public TThread {
 public:
  explicit TEmptyRun(bool& finished) : finished_(finished) { SetFreeOnTerminate(true); }

 protected:
  void Execute() override {
    Synchronize([] {});
    Synchronize([this] { finished_ = true; });
  }

 private:
  bool& finished_;
};

void BM_ThreadAlone(benchmark::State& state) {
  Synchronizer::SetMainThread();
  for (auto _ : state) {
    bool finished = false;
    (new TEmptyRun(finished))->Resume();
    while (!finished) Synchronizer::CheckSynchronize(std::chrono::seconds(10));
    Synchronizer::WaitForThreads();
  }
}

BENCHMARK(BM_LoadAlone)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveAlone)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
