// The window at N = 100, shown (run offscreen): opening a problem file from disk into the
// tables, and pasting a 100 x 100 block that grows the tables from 3 securities, each with
// the repaint that follows (goal: each under 150 ms). Every round starts from 3 securities.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "BenchWindow.h"
#include "MainUnit.h"
#include "platform/Synchronizer.h"
#include "problem/ProblemFile.h"
#include "qtplatform/Application.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StringGrid.h"

namespace {

// Created in main after the application and reset just before main returns, which deletes the
// temporary directory and every file written into it. WriteProblem needs it set.
std::unique_ptr<QTemporaryDir> folder;

kelvora::TfrmMain* Window() {
  return kelvora::bench::ShownWindow();
}

// Numbers as a spreadsheet writes them: many digits, some negative.
std::string RandomNumber(std::mt19937& random) {
  // std::to_string writes six decimal places, so the appended digits make twelve; for example,
  // -0.250000 becomes -0.250000123456.
  std::uniform_real_distribution<double> value(-0.5, 0.5);
  return std::to_string(value(random)) + "123456";
}

// Seeding with n gives the same file contents on every run for a given size. A second call with
// the same name overwrites the file. The path passes through QFile::encodeName so std::ofstream
// receives the local file-name encoding.
QString WriteProblem(int n, kelvora::ProblemFormat format, const char* name) {
  std::mt19937 random(static_cast<unsigned>(n));
  kelvora::Problem problem = kelvora::Problem::WithCount(n);
  for (int k = 1; k <= n; ++k) problem.names.push_back("Бумага номер " + std::to_string(k));
  for (std::string& r : problem.returns) r = RandomNumber(random);
  for (std::string& cell : problem.covGrid) cell = RandomNumber(random);
  problem.targetReturn = RandomNumber(random);
  const QString path = folder->filePath(QString::fromLatin1(name));
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
  kelvora::WriteProblemFile(problem, format, '.', out);
  return path;
}

// Aborts rather than measuring from an unknown table size. The processEvents call flushes what the
// open posted, so none of it lands in the next timed step.
void StartFromThree(kelvora::TfrmMain* window, const QString& small) {
  if (!window->OpenProblemFile(small)) std::abort();
  QCoreApplication::processEvents();
}

// The timed part is opening the 100-security file plus the event processing it triggers, the
// repaint included. The final check expects 101 rows.
void BM_OpenFileAt100(benchmark::State& state, kelvora::ProblemFormat format) {
  kelvora::TfrmMain* window = Window();
  const QString small = WriteProblem(3, format, "small");
  const QString large = WriteProblem(100, format, "large");
  for (auto _ : state) {
    state.PauseTiming();
    StartFromThree(window, small);
    state.ResumeTiming();
    window->OpenProblemFile(large);
    QCoreApplication::processEvents();
  }
  if (window->sgCovTable->RowCount() != 101) state.SkipWithError("the file was not opened");
}
BENCHMARK_CAPTURE(BM_OpenFileAt100, table, kelvora::ProblemFormat::Csv)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenFileAt100, text, kelvora::ProblemFormat::Text)
    ->Unit(benchmark::kMillisecond);

// The block is 100 lines of 100 tab-separated numbers, built from a fixed seed and placed on the
// clipboard once. Each round resets to 3 securities and selects cell (1,1), so the timed paste
// starts at the first data cell and must grow the tables to 100.
void BM_Paste100x100(benchmark::State& state) {
  kelvora::TfrmMain* window = Window();
  const QString small = WriteProblem(3, kelvora::ProblemFormat::Csv, "small");
  std::mt19937 random(7);
  std::string block;
  for (int r = 0; r < 100; ++r)
    for (int c = 0; c < 100; ++c) block += RandomNumber(random) + (c == 99 ? '\n' : '\t');
  QApplication::clipboard()->setText(QString::fromStdString(block));
  for (auto _ : state) {
    state.PauseTiming();
    StartFromThree(window, small);
    window->sgCovTable->SetCurrentCell(1, 1);
    state.ResumeTiming();
    window->PasteCells(window->sgCovTable);
    QCoreApplication::processEvents();
  }
  if (window->sgCovTable->RowCount() != 101) state.SkipWithError("the block was not pasted");
}
BENCHMARK(BM_Paste100x100)->Unit(benchmark::kMillisecond);

}  // namespace

// The window is closed before the folder is reset, so the files are deleted only after the window
// is gone.
int main(int argc, char** argv) {
  kelvora::Synchronizer::SetMainThread();
  kelvora::TApplication app(argc, argv);
  folder = std::make_unique<QTemporaryDir>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kelvora::bench::CloseShownWindow();
  folder.reset();
  return 0;
}
