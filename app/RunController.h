#pragma once

// One calculation at a time on a worker thread, its outcome told by signals. The controller
// owns the worker: a finished worker is let go on the next turn of the event loop, and
// destroying the controller stops a running one and waits for it. Nothing else ends a worker.
// Main thread only; the signals are raised on the main thread.

#include <QObject>
#include <memory>
#include <vector>

#include "MainServices.h"
#include "calc/PackageCalcUnit.h"

namespace kelvora {

// How a run ended: with a result, at the user's request, or with no result of its own
// (the calculator knows the cause).
enum class RunEnd { Completed, Stopped, Failed };

// The three tables a run reads and writes; they outlive the run.
struct RunTables {
  ICellTable* covGrid = nullptr;
  ICellTable* returnsList = nullptr;
  ICellTable* weightsList = nullptr;
};

class RunController final : public QObject {
  Q_OBJECT

 public:
  // `factory` makes each run's calculator; empty means the plain TPackageCalculator.
  explicit RunController(TCalculatorFactory factory = {}, QObject* parent = nullptr);
  // Stops a running worker and waits until it has ended, serving its calls meanwhile while
  // the main thread still serves them (no handler of the run is called any more).
  ~RunController() override;
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  // Expects no run going (returns false then). Loads the tables and starts the worker at the higher
  // priority, then raises started(). Returns false, with nothing running, when a cell could not be
  // read (the calculator has shown which). Throws what making the thread throws, with nothing
  // running; an exception from a started() handler leaves the run going.
  bool Start(const RunTables& tables, Extended target, IMessageReporter& reporter);
  // Asks the running worker to stop and returns at once; finished() follows.
  void Stop();
  // The running calculator, or nullptr once finished() has been raised.
  TPackageCalculator* Calculator() const { return running_.get(); }

 signals:
  void started();
  // The weights are in the weights list; `calculator` holds the risk and the solver's result.
  void resultReady(const kelvora::TPackageCalculator& calculator);
  // Raised once per started run, after resultReady if there was a result.
  void finished(const kelvora::TPackageCalculator& calculator, kelvora::RunEnd end);

 private:
  std::unique_ptr<TPackageCalculator> Make(const RunTables& tables, Extended target,
                                           IMessageReporter& reporter);
  void Finish();
  void Release();

  TCalculatorFactory factory_;
  std::unique_ptr<TPackageCalculator> running_;
  // Workers that have told their end and are returning from their last call.
  std::vector<std::unique_ptr<TPackageCalculator>> ending_;
  bool resultShown_ = false;
};

}  // namespace kelvora
