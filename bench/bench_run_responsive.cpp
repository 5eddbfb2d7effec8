// A whole run at N = 100 on a shown window, driven from the event loop as a user's click is:
// the click, the worker's computation and its two calls into the main thread. A probe that
// fires on every pass of the event loop records the longest time the loop was kept from
// running (the click handler included); the goal is 50 ms at most.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "BenchWindow.h"
#include "MainUnit.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "qtplatform/Edit.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace {

constexpr int kSecurities = 100;

// A well-conditioned problem: a dominant diagonal and small covariances.
void EnterProblem(kelvora::TfrmMain& w) {
  w.sePn->SetValue(kSecurities);
  for (int c = 1; c <= kSecurities; ++c) {
    for (int r = 1; r <= kSecurities; ++r)
      w.sgCovTable->SetCells(c, r, c == r ? QStringLiteral("0.50000") : QStringLiteral("0.00100"));
    w.veEffect->SetCells(1, c, QStringLiteral("0.%1").arg(5000 + 50 * c, 5, 10, QLatin1Char('0')));
  }
  w.edEE->setText(QStringLiteral("0.1"));
}

kelvora::TfrmMain* Window() {
  return kelvora::bench::ShownWindow(EnterProblem);
}

double Milliseconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct TRunTimes {
  double longestStallMs = 0;
  double clickMs = 0;
};

// Clicks btnGo from inside the event loop and serves the loop until the window is idle.
TRunTimes RunOnce(kelvora::TfrmMain& w) {
  TRunTimes times;
  QEventLoop loop;
  QElapsedTimer sinceLastPass;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    times.longestStallMs = std::max(times.longestStallMs, Milliseconds(sinceLastPass));
    sinceLastPass.restart();
    if (w.Calculator() == nullptr && w.btnGo->isEnabled() && w.btnClear->isEnabled()) loop.quit();
  });
  QTimer::singleShot(0, &loop, [&] {
    QElapsedTimer click;
    click.start();
    w.btnGo->Click();
    times.clickMs = Milliseconds(click);
    sinceLastPass.start();
    probe.start();
  });
  loop.exec();
  return times;
}

void BM_RunAt100(benchmark::State& state) {
  kelvora::TfrmMain* w = Window();
  double longestStallMs = 0;
  double longestClickMs = 0;
  for (auto _ : state) {
    const TRunTimes times = RunOnce(*w);
    // The click handler itself keeps the loop from running as well.
    longestStallMs = std::max({longestStallMs, times.longestStallMs, times.clickMs});
    longestClickMs = std::max(longestClickMs, times.clickMs);
  }
  if (w->stMinRisk->text() == QStringLiteral("0")) state.SkipWithError("no result shown");
  state.counters["max_stall_ms"] = longestStallMs;
  state.counters["max_click_ms"] = longestClickMs;
}
BENCHMARK(BM_RunAt100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  setenv("LC_ALL", "C.UTF-8", 1);  // the texts above use '.'
  kelvora::Synchronizer::SetMainThread();
  kelvora::TApplication app(argc, argv);
  kelvora::TQtSynchronizer synchronizer;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kelvora::bench::CloseShownWindow();
  kelvora::Synchronizer::WaitForThreads();
  return 0;
}
