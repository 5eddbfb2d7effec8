// Start-up to the first painted window: in the process (construction, FormCreate, show,
// first paint) and as a whole program run (process start to the saved first frame).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "MainUnit.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"

namespace {

// Notes the first paint of the watched window.
class TFirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void BM_WindowToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    auto window = std::make_unique<kelvora::TfrmMain>();
    TFirstPaint firstPaint;
    window->installEventFilter(&firstPaint);
    window->show();
    while (!firstPaint.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    state.PauseTiming();
    window.reset();
    kelvora::Synchronizer::ResumeServing();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ProgramToScreenshot(benchmark::State& state) {
  QTemporaryDir dir;
  const QString shot = dir.filePath("first.png");
  for (auto _ : state) {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KELVORA_BINARY), {QStringLiteral("--screenshot"), shot});
    if (!program.waitForFinished(60000) || program.exitCode() != 0) {
      state.SkipWithError("the program did not save its first frame");
      break;
    }
  }
}
BENCHMARK(BM_ProgramToScreenshot)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  kelvora::Synchronizer::SetMainThread();
  kelvora::TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
