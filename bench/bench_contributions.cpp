// The analysis window's views at N = 100: the numbers behind «Состав по границе» and «Вклад в
// риск» (computed off the main thread), and each view drawn from them on the main thread. The
// goal: both views drawn in under 50 ms.

#include <benchmark/benchmark.h>
#include <atomic>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <cstdlib>
#include <memory>
#include <random>

#include "app/analysis/AnalysisViews.h"
#include "app/analysis/CompositionView.h"
#include "app/analysis/ContributionView.h"
#include "calc/LongOnlyFrontier.h"

namespace {

constexpr int kSecurities = 100;

// A factor model: V = B B' + D, positive definite, with returns spread over 5%..25%; solved
// without bounds and without short sales as the main window hands it over.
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
  kelvora::LongOnlySolver solver(kSecurities, data.returns, data.cov);
  for (const kelvora::CornerPortfolio* corner : solver.Solve(std::atomic<bool>{false}).ByReturn())
    data.longOnlyCorners.push_back({corner->ret, corner->risk, corner->weights});
  const kelvora::LongOnlyPortfolio p = solver.PortfolioAt(data.target);
  data.longOnlyAtTarget = kelvora::LongOnlyCornerPoint{p.ret, p.risk, p.weights};
  return data;
}

std::shared_ptr<const kelvora::AnalysisViewsData> Views(const kelvora::AnalysisData& data) {
  const std::atomic<bool> stop{false};
  return std::make_shared<kelvora::AnalysisViewsData>(kelvora::ComputeAnalysisViews(data, stop));
}

// Off the main thread: the closed form solved again for the line, the corners and the
// evenly spaced returns sampled, the contributions of both answers.
void BM_ComputeViews(benchmark::State& state) {
  const kelvora::AnalysisData data = Problem();
  for (auto _ : state) benchmark::DoNotOptimize(Views(data));
  state.counters["corners"] = static_cast<double>(data.longOnlyCorners.size());
}
BENCHMARK(BM_ComputeViews)->Unit(benchmark::kMillisecond)->UseRealTime();

// On the main thread: both views built from the numbers and painted, each answer in turn.
void BM_DrawBothViews(benchmark::State& state) {
  const auto views = Views(Problem());
  kelvora::CompositionView composition;
  kelvora::ContributionView contribution;
  for (QWidget* w : {static_cast<QWidget*>(&composition), static_cast<QWidget*>(&contribution)}) {
    w->resize(900, 520);
    w->show();
  }
  QApplication::processEvents();
  int answer = 0;
  for (auto _ : state) {
    composition.ShowViews(views);
    contribution.ShowViews(views);
    const QPixmap a = composition.grab();
    const QPixmap b = contribution.grab();
    benchmark::DoNotOptimize(a.cacheKey() + b.cacheKey());
    state.PauseTiming();
    answer = 1 - answer;
    composition.Answer()->setCurrentIndex(answer);
    contribution.Answer()->setCurrentIndex(answer);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrawBothViews)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
