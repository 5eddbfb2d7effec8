// The input tables at N = 100: growing from 2 securities (98 new rows and columns, pending
// messages processed after every pair of writes) and the clear, on a shown window.

#include <benchmark/benchmark.h>

#include <QTest>
#include <memory>

#include "MainUnit.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StringGrid.h"

namespace {

// Shown once for all benchmarks; destroyed before the application object.
std::unique_ptr<kelvora::TfrmMain> shownWindow;

kelvora::TfrmMain* Window() {
  if (!shownWindow) {
    shownWindow = std::make_unique<kelvora::TfrmMain>();
    shownWindow->show();
    (void)QTest::qWaitForWindowExposed(shownWindow.get());
  }
  return shownWindow.get();
}

void BM_GrowFrom2To100(benchmark::State& state) {
  kelvora::TfrmMain* window = Window();
  for (auto _ : state) {
    state.PauseTiming();
    window->sePn->SetValue(2);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    window->sePn->SetValue(100);
  }
  if (window->sgCovTable->RowCount() != 101) state.SkipWithError("grid did not grow");
}
BENCHMARK(BM_GrowFrom2To100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ClearAt100(benchmark::State& state) {
  kelvora::TfrmMain* window = Window();
  window->sePn->SetValue(100);
  for (auto _ : state) {
    state.PauseTiming();
    window->sgCovTable->SetCells(50, 50, QStringLiteral("1,5"));
    state.ResumeTiming();
    window->btnClear->Click();
  }
}
BENCHMARK(BM_ClearAt100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  kelvora::Synchronizer::SetMainThread();
  kelvora::TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shownWindow.reset();
  return 0;
}
