#include "RunController.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Synchronizer.h"

namespace kelvora {

RunController::RunController(TCalculatorFactory factory, QObject* parent)
    : QObject(parent), factory_(std::move(factory)) {}

RunController::~RunController() {
  if (running_) {
    // The handlers belong to an owner that is going away; they are read only on this thread.
    running_->OnResult = nullptr;
    running_->OnFinish = nullptr;
    running_->Stop();
    ending_.push_back(std::move(running_));
  }
  // A worker may be waiting for this thread to serve a call: joining it now would wait for
  // ever. Once the main thread no longer serves, its calls return at once.
  const auto allFinished = [this] {
    return std::all_of(ending_.begin(), ending_.end(),
                       [](const auto& calculator) { return calculator->Finished(); });
  };
  while (!allFinished() && Synchronizer::Serving())
    Synchronizer::CheckSynchronize(std::chrono::milliseconds(10));
  ending_.clear();  // each destructor waits for its thread
}

std::unique_ptr<TPackageCalculator> RunController::Make(const RunTables& tables, Extended target,
                                                        IMessageReporter& reporter) {
  if (factory_)
    return std::unique_ptr<TPackageCalculator>(
        factory_(tables.covGrid, tables.returnsList, tables.weightsList, target, &reporter));
  return std::make_unique<TPackageCalculator>(tables.covGrid, tables.returnsList,
                                              tables.weightsList, target, &reporter);
}

bool RunController::Start(const RunTables& tables, Extended target, IMessageReporter& reporter) {
  if (running_) return false;
  std::unique_ptr<TPackageCalculator> calculator = Make(tables, target, reporter);
  calculator->SetFreeOnTerminate(false);
  calculator->SetPriority(TThreadPriority::tpHigher);
  // Both run on this thread, inside the worker's calls, so they need no lock.
  calculator->OnResult = [this](TObject* /*sender*/) {
    resultShown_ = true;
    emit resultReady(*running_);
  };
  calculator->OnFinish = [this](TObject* /*sender*/) { Finish(); };
  resultShown_ = false;
  try {
    calculator->Start();
  } catch (const EConvertError&) {
    return false;  // shown by the calculator; its thread never started
  }
  // Set before any handler can run: the worker's calls wait until this thread serves them.
  running_ = std::move(calculator);
  emit started();
  return true;
}

void RunController::Stop() {
  if (running_) running_->Stop();
}

void RunController::Finish() {
  RunEnd end = RunEnd::Completed;
  if (!resultShown_) end = running_->Terminated() ? RunEnd::Stopped : RunEnd::Failed;
  // The worker is still inside this call: it is let go once it has returned from it.
  ending_.push_back(std::move(running_));
  QTimer::singleShot(0, this, &RunController::Release);
  emit finished(*ending_.back(), end);
}

void RunController::Release() {
  std::erase_if(ending_, [](const auto& calculator) { return calculator->Finished(); });
  if (!ending_.empty()) QTimer::singleShot(0, this, &RunController::Release);
}

}  // namespace kelvora
