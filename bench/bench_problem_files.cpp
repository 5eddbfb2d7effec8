// Opening a problem file at N = 100 in either format (goal: under 150 ms), from the bytes in
// memory to the problem, and reading a pasted 100 x 100 block. A larger N shows how opening
// grows for kelvora-solve.

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

#include "problem/ProblemFile.h"
#include "problem/TextBlock.h"

namespace {

// Numbers as a spreadsheet writes them: many digits, a decimal comma, some negative.
kelvora::Problem RandomProblem(int n) {
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> value(-0.5, 0.5);
  const auto text = [&] {
    std::string number = std::to_string(value(random));
    for (char& c : number) {
      if (c == '.') c = ',';
    }
    return number + "123456";
  };
  kelvora::Problem problem = kelvora::Problem::WithCount(n);
  for (int k = 1; k <= n; ++k) problem.names.push_back("Бумага номер " + std::to_string(k));
  for (std::string& r : problem.returns) r = text();
  for (std::string& cell : problem.covGrid) cell = text();
  problem.targetReturn = text();
  return problem;
}

void BM_OpenProblemFile(benchmark::State& state, kelvora::ProblemFormat format) {
  const int n = static_cast<int>(state.range(0));
  std::ostringstream saved;
  kelvora::WriteProblemFile(RandomProblem(n), format, ',', saved);
  const std::string bytes = saved.str();
  for (auto _ : state) {
    std::istringstream in(bytes);
    const kelvora::ProblemFile file = kelvora::ReadProblemFile(in, ',');
    if (file.problem.count != n || file.format != format) state.SkipWithError("misread");
    benchmark::DoNotOptimize(file.problem.covGrid.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_OpenProblemFile, Csv, kelvora::ProblemFormat::Csv)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenProblemFile, Text, kelvora::ProblemFormat::Text)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

void BM_ParsePastedBlock(benchmark::State& state) {
  const kelvora::Problem problem = RandomProblem(100);
  std::string block;
  for (int row = 1; row <= 100; ++row) {
    for (int column = 1; column <= 100; ++column) {
      block += problem.CovCell(column, row);
      block += column < 100 ? '\t' : '\n';
    }
  }
  for (auto _ : state) {
    const kelvora::TextBlockResult result = kelvora::ParseTextBlock(block, ',');
    if (result.status != kelvora::TextBlockStatus::Read) state.SkipWithError("misread");
    benchmark::DoNotOptimize(result.block.cells.data());
  }
}
BENCHMARK(BM_ParsePastedBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
