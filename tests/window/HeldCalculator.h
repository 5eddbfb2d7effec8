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
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  // Main thread: how many workers have reached Solve, and how many have left it.
  int Arrivals() const {
    std::lock_guard lock(mutex);
    return arrivals;
  }
  int Departures() const {
    std::lock_guard lock(mutex);
    return departures;
  }
  // Main thread: blocks until some Solve has returned (the worker needs nothing from the
  // main thread for that).
  void WaitForDeparture() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return departures > 0; });
  }

  // Worker: waits until the gate opens or the run is asked to stop. The stop request has no
  // wake-up of its own, so the wait looks at it every millisecond, as Solve does between
  // its steps.
  void Hold(const TThread& thread) {
    std::unique_lock lock(mutex);
    ++arrivals;
    changed.notify_all();
    while (!open && !thread.Terminated()) changed.wait_for(lock, std::chrono::milliseconds(1));
  }
  void Leave() {
    std::lock_guard lock(mutex);
    ++departures;
    changed.notify_all();
  }

 private:
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int arrivals = 0;
  int departures = 0;
};

class THeldCalculator final : public TPackageCalculator {
 public:
  THeldCalculator(ICellTable* covGrid, ICellTable* returnsList, ICellTable* weightsList,
                  Extended target, std::shared_ptr<TSolveGate> solveGate,
                  IMessageReporter* reporter = nullptr)
      : TPackageCalculator(covGrid, returnsList, weightsList, target, reporter),
        gate(std::move(solveGate)) {}
  ~THeldCalculator() override { WaitForEnd(); }

  bool Solve() override {
    gate->Hold(*this);
    const bool solved = TPackageCalculator::Solve();
    gate->Leave();
    return solved;
  }

 private:
  std::shared_ptr<TSolveGate> gate;
};

// A calculator factory that makes every run of a window a held one.
inline TCalculatorFactory HeldRuns(const std::shared_ptr<TSolveGate>& gate) {
  return [gate](ICellTable* cov, ICellTable* returns, ICellTable* weights, Extended target,
                IMessageReporter* reporter) -> TPackageCalculator* {
    return new THeldCalculator(cov, returns, weights, target, gate, reporter);
  };
}

}  // namespace kelvora::testing
