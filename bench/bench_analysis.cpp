// What a completed run at N = 100 costs the analysis window: the long-only frontier through its
// corners, the curves, and the chart and table drawn (offscreen). The goal is 100 ms. With
// weight limits (every weight from 0 to 0,05, ten groups of ten at most 0,15 each) the answer
// under them is solved too, off the main thread in the window: the whole and the main thread's
// part (the three answers drawn) are timed apart; the main thread's goal is 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/ConstrainedAnswer.h"
#include "calc/LongOnlyFrontier.h"

namespace {

constexpr int kSecurities = 100;

// A factor model: V = B B' + D, positive definite, with returns spread over 5%..25%.
kelvora::AnalysisData Problem() {
  std::mt19937 random(11);
  std::normal_distribution<double> factor(0.0, 0.1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = kSecurities;
  std::vector<double> b(static_cast<std::size_t>(n) * 3);
  for (double& x : b) x = factor(random);
  kelvora::AnalysisData data;
  data.count = n;
  data.cov.resize(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      long double v = 0;
      for (int f = 0; f < 3; ++f) v += b[i * 3 + f] * b[j * 3 + f];
      if (i == j) v += 0.01L + 0.03L * unit(random);
      data.cov[static_cast<std::size_t>(i) * n + j] = v;
    }
    data.returns.push_back(0.05L + 0.2L * unit(random));
  }
  data.target = 0.15L;
  data.targetText = "0.15";
  kelvora::ClosedFormBuffers buffers(n);
  kelvora::ClosedFormStorage s = buffers.Storage();
  for (int i = 0; i < n; ++i) {
    s.returns[i] = data.returns[static_cast<std::size_t>(i)];
    for (int j = 0; j < n; ++j) s.cov[i][j] = data.V(i, j);
  }
  const std::atomic<bool> stop{false};
  data.run = kelvora::SolveClosedForm(s, data.target, stop);
  return data;
}

void AddLongOnly(kelvora::AnalysisData& data) {
  kelvora::LongOnlySolver solver(kSecurities, data.returns, data.cov);
  const std::atomic<bool> noStop{false};
  for (const kelvora::CornerPortfolio* corner : solver.Solve(noStop).ByReturn()) {
    data.longOnlyCorners.push_back({corner->ret, corner->risk, corner->weights});
  }
  const kelvora::LongOnlyPortfolio p = solver.PortfolioAt(data.target);
  data.longOnlyAtTarget = kelvora::LongOnlyCornerPoint{p.ret, p.risk, p.weights};
}

void BM_RunToDrawnChart(benchmark::State& state) {
  const kelvora::AnalysisData solved = Problem();
  kelvora::AnalysisWindow window;
  window.resize(900, 760);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    kelvora::AnalysisData data = solved;
    AddLongOnly(data);
    window.ShowAnalysis(data);
    const QPixmap drawn = window.grab();
    benchmark::DoNotOptimize(drawn.cacheKey());
  }
  state.counters["corners"] = static_cast<double>(window.Curves().longOnly.size());
}
BENCHMARK(BM_RunToDrawnChart)->Unit(benchmark::kMillisecond)->UseRealTime();

kelvora::WeightLimits TenGroups() {
  kelvora::WeightLimits limits;
  limits.lower.assign(kSecurities, 0.0L);
  limits.upper.assign(kSecurities, 0.05L);
  for (std::uint32_t g = 0; g < 10; ++g) {
    kelvora::WeightGroup& group = limits.groups.emplace_back();
    for (std::uint32_t k = 0; k < 10; ++k) group.members.push_back(g * 10 + k);
    group.upper = 0.15L;
  }
  return limits;
}

std::vector<std::string> GroupNames() {
  std::vector<std::string> names;
  for (int g = 1; g <= 10; ++g) names.push_back("Группа " + std::to_string(g));
  return names;
}

void BM_RunToThreeAnswersDrawn(benchmark::State& state) {
  const kelvora::AnalysisData solved = Problem();
  kelvora::AnalysisWindow window;
  window.resize(900, 760);
  window.show();
  QApplication::processEvents();
  const std::atomic<bool> noStop{false};
  for (auto _ : state) {
    kelvora::AnalysisData data = solved;
    AddLongOnly(data);
    kelvora::AddConstrained(data, TenGroups(), GroupNames(), noStop);
    window.ShowAnalysis(data);
    const QPixmap drawn = window.grab();
    benchmark::DoNotOptimize(drawn.cacheKey());
  }
  state.counters["corners"] = static_cast<double>(window.Curves().constrained.size());
}
BENCHMARK(BM_RunToThreeAnswersDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main thread's part: the three answers, already solved, drawn.
void BM_ThreeAnswersDrawn(benchmark::State& state) {
  kelvora::AnalysisData data = Problem();
  AddLongOnly(data);
  const std::atomic<bool> noStop{false};
  kelvora::AddConstrained(data, TenGroups(), GroupNames(), noStop);
  kelvora::AnalysisWindow window;
  window.resize(900, 760);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.ShowAnalysis(data);
    const QPixmap drawn = window.grab();
    benchmark::DoNotOptimize(drawn.cacheKey());
  }
}
BENCHMARK(BM_ThreeAnswersDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
