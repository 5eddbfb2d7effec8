// The input tables at N = 100: growing from 2 securities (98 new rows and columns), shrinking
// back, and the clear, on a shown window. The resizes are also measured with accessibility on
// and every cell's interface read, as under a screen reader.

#include <benchmark/benchmark.h>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAbstractItemView>
#include <QAccessible>

#include "BenchWindow.h"
#include "MainUnit.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace {

// Every benchmark below gets its window from bench::ShownWindow, so whatever state one benchmark
// leaves in the tables is where the next one starts; main closes it with CloseShownWindow only
// after all have run.
kelvora::TfrmMain* Window() {
  return kelvora::bench::ShownWindow();
}

// Each round drops to 2 securities and drains the event queue with timing paused, so only the
// SetValue(100) call is timed. Events that call posts wait for the next round's untimed
// processEvents. The final check expects 101 rows: row 0 plus rows 1 to 100.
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

// Mirror of the grow benchmark: the rise to 100 and its queued events are untimed, and only
// SetValue(2) is measured. No row count is checked afterwards.
void BM_ShrinkFrom100To2(benchmark::State& state) {
  kelvora::TfrmMain* window = Window();
  for (auto _ : state) {
    state.PauseTiming();
    window->sePn->SetValue(100);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    window->sePn->SetValue(2);
  }
}
BENCHMARK(BM_ShrinkFrom100To2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Accessibility on (updates go nowhere) and, before each resize, every cell read, which fills
// Qt's cache of cell interfaces as a screen reader does.
void IgnoreUpdate(QAccessibleEvent* /*event*/) {}

void ReadEveryCell(const kelvora::TfrmMain& window) {
  // The casts give the three grids one pointer type so they fit a single initializer list. The
  // cells are read through the accessible table of each grid's focus proxy.
  for (const kelvora::TStringGrid* grid :
       {static_cast<const kelvora::TStringGrid*>(window.sgCovTable),
        static_cast<const kelvora::TStringGrid*>(window.veEffect),
        static_cast<const kelvora::TStringGrid*>(window.veWeigth)}) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid->focusProxy());
    QAccessibleTableInterface* table = view->tableInterface();
    for (int row = 0; row < table->rowCount(); ++row)
      for (int col = 0; col < table->columnCount(); ++col)
        benchmark::DoNotOptimize(table->cellAt(row, col)->text(QAccessible::Name));
  }
}

// Scoped switch for the whole benchmark, the untimed parts included. The constructor activates the
// platform's accessibility and routes update events to IgnoreUpdate. The destructor undoes both in
// reverse order, so accessibility is off again for the benchmarks that follow.
class TScreenReader {
 public:
  TScreenReader() {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QAccessible::installUpdateHandler(&IgnoreUpdate);
  }
  ~TScreenReader() {
    QAccessible::installUpdateHandler(nullptr);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
  }
};

// Every cell is read at 100 securities before the timed shrink, so the shrink runs with interfaces
// cached for the 98 rows and columns it removes.
void BM_ShrinkFrom100To2ScreenReader(benchmark::State& state) {
  kelvora::TfrmMain* window = Window();
  const TScreenReader reader;
  for (auto _ : state) {
    state.PauseTiming();
    window->sePn->SetValue(100);
    QCoreApplication::processEvents();
    ReadEveryCell(*window);
    state.ResumeTiming();
    window->sePn->SetValue(2);
  }
}
BENCHMARK(BM_ShrinkFrom100To2ScreenReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Here the cells are read at 2 securities, so the cache is small and the timed grow adds the 98
// new rows and columns on top of it.
void BM_GrowFrom2To100ScreenReader(benchmark::State& state) {
  kelvora::TfrmMain* window = Window();
  const TScreenReader reader;
  for (auto _ : state) {
    state.PauseTiming();
    window->sePn->SetValue(2);
    QCoreApplication::processEvents();
    ReadEveryCell(*window);
    state.ResumeTiming();
    window->sePn->SetValue(100);
  }
}
BENCHMARK(BM_GrowFrom2To100ScreenReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ClearAt100(benchmark::State& state) {
  kelvora::TfrmMain* window = Window();
  window->sePn->SetValue(100);
  for (auto _ : state) {
    state.PauseTiming();
    // Untimed, one cell gets a value, so each timed Clear has a non-empty table to wipe.
    window->sgCovTable->SetCells(50, 50, QStringLiteral("1,5"));
    state.ResumeTiming();
    window->btnClear->Click();
  }
}
BENCHMARK(BM_ClearAt100)->Unit(benchmark::kMillisecond);

}  // namespace

// The main thread is registered with Synchronizer before the application is built. The shown
// window is closed only after benchmark::Shutdown, while the application still exists.
int main(int argc, char** argv) {
  kelvora::Synchronizer::SetMainThread();
  kelvora::TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kelvora::bench::CloseShownWindow();
  return 0;
}
