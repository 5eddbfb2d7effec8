// The covariance diagnosis before a run: on a clean matrix (the usual case, no findings) and
// on a faulty one (asymmetric, indefinite: thousands of findings to word, many negative
// directions to name), with and without reading the tables.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "calc/CovarianceDiagnosis.h"
#include "platform/CellTable.h"

namespace kelvora {
namespace {

using bench::Text;
using bench::ThreadSeconds;

// Clean: symmetric and diagonally dominant. Faulty: a unit diagonal under off-diagonal
// values up to 1 that differ between the two triangles, so every pair is asymmetric, many
// correlations exceed 1 and about half the eigenvalues are negative.
struct Tables {
  Tables(int n, bool faulty) : grid(n + 1, n + 1), returns(2, n + 1) {
    std::mt19937_64 random(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> offDiagonal(-1.0, 1.0);
    for (int r = 1; r <= n; ++r) {
      returns.SetCell(1, r, Text(0.05 + 0.01 * r));
      grid.SetCell(r, r, Text(faulty ? 1.0 : n + 1.0));
      for (int c = 1; c < r; ++c) {
        const double v = offDiagonal(random);
        grid.SetCell(c, r, Text(v));
        grid.SetCell(r, c, Text(faulty ? v * 0.5 + 0.25 : v));
      }
    }
  }
  TMemoryTable grid;
  TMemoryTable returns;
};

void Diagnose(benchmark::State& state, bool faulty, bool read) {
  const int n = static_cast<int>(state.range(0));
  const Tables tables(n, faulty);
  const DiagnosisInput prepared = ReadDiagnosisInput(tables.grid, tables.returns, '.');
  const CovarianceDiagnosis diagnosis(',');
  std::size_t findings = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const DiagnosisResult result =
        read ? diagnosis.Diagnose(ReadDiagnosisInput(tables.grid, tables.returns, '.'))
             : diagnosis.Diagnose(prepared);
    const double end = ThreadSeconds();
    findings = result.findings.size();
    benchmark::DoNotOptimize(result.findings.data());
    state.SetIterationTime(end - start);
  }
  state.counters["findings"] = static_cast<double>(findings);
}

void BM_DiagnoseClean(benchmark::State& state) {
  Diagnose(state, false, false);
}
void BM_DiagnoseFaulty(benchmark::State& state) {
  Diagnose(state, true, false);
}
void BM_ReadAndDiagnoseClean(benchmark::State& state) {
  Diagnose(state, false, true);
}
void BM_ReadAndDiagnoseFaulty(benchmark::State& state) {
  Diagnose(state, true, true);
}

BENCHMARK(BM_DiagnoseClean)
    ->Arg(10)
    ->Arg(100)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagnoseFaulty)
    ->Arg(10)
    ->Arg(100)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDiagnoseClean)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDiagnoseFaulty)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
