#pragma once

// A calculator that records what happens to it, and a fixture that owns its three tables,
// drives one run with the main thread's plain loop and keeps the numbers in the C locale.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ThreadTestSupport.h"
#include "calc/PackageCalcUnit.h"
#include "platform/CellTable.h"
#include "platform/MessageReporter.h"
#include "support/LocaleOverride.h"
#include "support/RecordingReporter.h"

namespace kelvora::testing {

// What one run did. Events and table texts are written on the main thread; the worker's
// records are read only after the worker has handed over (Synchronize) or ended.
struct TRunLog {
  std::vector<std::string> events;
  bool finished = false;
  std::atomic<int> solveCalls{0};
  bool solved = false;
  std::thread::id solveThread;
  std::thread::id destroyThread;
  std::vector<std::string> textsAtResult;
  std::vector<Extended> weightsAtResult;
};

class TRecordingCalculator : public TPackageCalculator {
 public:
  TRecordingCalculator(ICellTable* grid, ICellTable* returns, ICellTable* weights, Extended target,
                       IMessageReporter* reporter, TRunLog& log)
      : TPackageCalculator(grid, returns, weights, target, reporter), log_(log) {}
  ~TRecordingCalculator() override {
    WaitForEnd();
    log_.destroyThread = std::this_thread::get_id();
  }

  // Worker: runs before the real Solve, e.g. to hold the worker until the test goes on.
  std::function<void()> beforeSolve;
  // Worker: runs after the real Solve has returned, before Execute looks at the stop request.
  std::function<void()> afterSolve;

  bool Solve() override {
    ++log_.solveCalls;
    log_.solveThread = std::this_thread::get_id();
    if (beforeSolve) beforeSolve();
    log_.solved = TPackageCalculator::Solve();
    if (afterSolve) afterSolve();
    return log_.solved;
  }

 private:
  TRunLog& log_;
};

class CalculatorFixture : public SynchronizedFixture {
 protected:
  static constexpr int kCount = 2;
  static constexpr const char* kOldText = "old";

  void SetUp() override {
    SynchronizedFixture::SetUp();
    // The published texts use the locale's separator; no worker runs yet.
    savedLocale_.emplace();
    TLocaleOverride::Set("LC_ALL", "C");
    for (int row = 1; row <= kCount; ++row) weights_.SetCell(1, row, kOldText);
    SetProblem({{1, 0}, {0, 1}}, {1, 0});
  }

  void TearDown() override {
    SynchronizedFixture::TearDown();
    savedLocale_.reset();
  }

  // cov[i][j] goes to grid cell (i + 1, j + 1); returns[i] to row i + 1 of the returns list.
  void SetProblem(const std::vector<std::vector<double>>& cov, const std::vector<double>& returns) {
    for (int i = 0; i < kCount; ++i) {
      returns_.SetCell(1, i + 1, std::to_string(returns[static_cast<std::size_t>(i)]));
      for (int j = 0; j < kCount; ++j) {
        grid_.SetCell(
            i + 1, j + 1,
            std::to_string(cov[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]));
      }
    }
  }

  // A calculator whose events append to the log, as the window's handlers would.
  TRecordingCalculator* Create(Extended target) {
    auto* calc = new TRecordingCalculator(&grid_, &returns_, &weights_, target, &reporter_, log_);
    calc->OnStart = [this](TObject*) { log_.events.push_back("OnStart"); };
    calc->OnResult = [this](TObject* sender) {
      log_.events.push_back("OnResult");
      auto* self = static_cast<TPackageCalculator*>(sender);
      for (int row = 1; row <= kCount; ++row) {
        log_.textsAtResult.push_back(weights_.Cell(1, row));
        log_.weightsAtResult.push_back(self->Weight(static_cast<std::uint32_t>(row - 1)));
      }
    };
    calc->OnFinish = [this](TObject*) {
      log_.events.push_back("OnFinish");
      log_.finished = true;
    };
    return calc;
  }

  // Starts the run and notes where Start returned among the events.
  void Start(TPackageCalculator* calc) {
    calc->Start();
    log_.events.push_back("Start returned");
  }

  // The main thread's plain loop, until OnFinish has come and the worker is gone.
  void ServeUntilFinished() {
    for (int round = 0; round < 10 && !log_.finished; ++round) {
      Synchronizer::CheckSynchronize(std::chrono::seconds(30));
    }
    ASSERT_TRUE(log_.finished);
    Synchronizer::WaitForThreads();
  }

  std::string WeightText(int row) const { return weights_.Cell(1, row); }

  TMemoryTable grid_{kCount + 1, kCount + 1};
  TMemoryTable returns_{2, kCount + 1};
  TMemoryTable weights_{2, kCount + 1};
  TRecordingReporter reporter_;
  TRunLog log_;

 private:
  std::optional<TLocaleOverride> savedLocale_;
};

}  // namespace kelvora::testing
