#pragma once

// A calculator whose worker waits at the start of Solve until the test opens a gate or a
// stop is requested, so that a run is known to be going at a chosen point without relying on
// how long anything takes. Handed to the window through its calculator factory.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "MainServices.h"
#include "calc/PackageCalcUnit.h"

namespace kelvora::testing {

class TSolveGate {
 public:
  // Main thread: lets every held and later Solve go on.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Main thread: how many workers have reached Solve, and how many have left it.
  int Arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }
  int Departures() const {
    std::lock_guard lock(mutex_);
    return departures_;
  }
  // Main thread: blocks until some Solve has returned (the worker needs nothing from the
  // main thread for that).
  void WaitForDeparture() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return departures_ > 0; });
  }

  // Worker: waits until the gate opens or the run is asked to stop. The stop request has no
  // wake-up of its own, so the wait looks at it every millisecond, as Solve does between
  // its steps.
  void Hold(const TThread& thread) {
    std::unique_lock lock(mutex_);
    ++arrivals_;
    changed_.notify_all();
    while (!open_ && !thread.Terminated()) changed_.wait_for(lock, std::chrono::milliseconds(1));
  }
  void Leave() {
    std::lock_guard lock(mutex_);
    ++departures_;
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int arrivals_ = 0;
  int departures_ = 0;
};

class THeldCalculator final : public TPackageCalculator {
 public:
  THeldCalculator(ICellTable* covGrid, ICellTable* returnsList, ICellTable* weightsList,
                  Extended target, std::shared_ptr<TSolveGate> gate,
                  IMessageReporter* reporter = nullptr)
      : TPackageCalculator(covGrid, returnsList, weightsList, target, reporter),
        gate_(std::move(gate)) {}
  ~THeldCalculator() override { WaitForEnd(); }

  bool Solve() override {
    gate_->Hold(*this);
    const bool solved = TPackageCalculator::Solve();
    gate_->Leave();
    return solved;
  }

 private:
  std::shared_ptr<TSolveGate> gate_;
};

// A calculator factory that makes every run of a window a held one.
inline TCalculatorFactory HeldRuns(const std::shared_ptr<TSolveGate>& gate) {
  return [gate](ICellTable* cov, ICellTable* returns, ICellTable* weights, Extended target,
                IMessageReporter* reporter) -> TPackageCalculator* {
    return new THeldCalculator(cov, returns, weights, target, gate, reporter);
  };
}

}  // namespace kelvora::testing
