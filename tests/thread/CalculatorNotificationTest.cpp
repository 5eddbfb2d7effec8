// The calculator as a thread: which notifications come in which order for each kind of run,
// what a second Start and an early Stop do, and where the object ends.

#include <future>
#include <new>
#include <thread>

#include "CalculatorTestSupport.h"
#include "platform/Exceptions.h"

namespace kelvora::testing {
namespace {

using Events = std::vector<std::string>;

class CalculatorNotificationTest : public CalculatorFixture {
 protected:
  // Starts a run and returns once Execute has queued PublishResult for the main thread,
  // that is after it has looked at the stop request.
  TRecordingCalculator* StartUntilPublishResultWaits() {
    std::atomic<bool> signalled{false};
    std::promise<void> queued;
    Synchronizer::SetWakeUp([&] {
      if (!signalled.exchange(true)) queued.set_value();
    });
    TRecordingCalculator* calc = Create(0.25L);
    Start(calc);
    queued.get_future().wait();
    Synchronizer::SetWakeUp(nullptr);
    return calc;
  }
};

// OnResult and OnFinish come only after the handler that called Start has returned, and the
// weights are in the list by the time OnResult is raised.
TEST_F(CalculatorNotificationTest, CompletedRunPublishesThenFinishesAndEndsOnItsWorker) {
  TRecordingCalculator* calc = Create(0.25L);
  Start(calc);
  ServeUntilFinished();
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnResult", "OnFinish"}));
  EXPECT_EQ(log_.textsAtResult, (Events{"0.25", "0.75"}));
  EXPECT_EQ(log_.solveCalls, 1);
  EXPECT_NE(log_.solveThread, std::this_thread::get_id());
  EXPECT_EQ(log_.destroyThread, log_.solveThread);
}

TEST_F(CalculatorNotificationTest, StopSeenBySolveEndsWithOnFinishAlone) {
  TRecordingCalculator* calc = Create(0.25L);
  std::promise<void> solving;
  std::promise<void> goOn;
  calc->beforeSolve = [&solving, goOnFuture = goOn.get_future().share()] {
    solving.set_value();
    goOnFuture.wait();
  };
  Start(calc);
  solving.get_future().wait();
  calc->Stop();
  goOn.set_value();
  ServeUntilFinished();
  EXPECT_FALSE(log_.solved);
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnFinish"}));
  EXPECT_EQ(WeightText(1), kOldText);
  EXPECT_EQ(WeightText(2), kOldText);
  EXPECT_EQ(log_.destroyThread, log_.solveThread);
}

// Solve has returned its result, Execute has not yet looked at the stop request: the stop
// still holds the result back, and the run ends with OnFinish alone.
TEST_F(CalculatorNotificationTest, StopAfterSolveBeforePublishingPublishesNothing) {
  TRecordingCalculator* calc = Create(0.25L);
  std::promise<void> solved;
  std::promise<void> goOn;
  calc->afterSolve = [&solved, goOnFuture = goOn.get_future().share()] {
    solved.set_value();
    goOnFuture.wait();
  };
  Start(calc);
  solved.get_future().wait();
  calc->Stop();
  goOn.set_value();
  ServeUntilFinished();
  EXPECT_TRUE(log_.solved);
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnFinish"}));
  EXPECT_EQ(WeightText(1), kOldText);
  EXPECT_EQ(WeightText(2), kOldText);
}

// Execute has already looked at the stop request and waits for PublishResult to be served:
// the stop comes too late to hold the result back.
TEST_F(CalculatorNotificationTest, StopWhilePublishResultWaitsStillPublishes) {
  TRecordingCalculator* calc = StartUntilPublishResultWaits();
  calc->Stop();
  ServeUntilFinished();
  EXPECT_TRUE(log_.solved);
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnResult", "OnFinish"}));
  EXPECT_EQ(log_.textsAtResult, (Events{"0.25", "0.75"}));
}

TEST_F(CalculatorNotificationTest, FailedComputationKeepsOldWeightsAndFinishes) {
  SetProblem({{0, 0}, {0, 0}}, {1, 0});  // a zero pivot
  Start(Create(0.25L));
  ServeUntilFinished();
  EXPECT_FALSE(log_.solved);
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnFinish"}));
  EXPECT_EQ(WeightText(1), kOldText);
  EXPECT_EQ(WeightText(2), kOldText);
  EXPECT_TRUE(reporter_.messages.empty());
}

// An exception that escapes the computation still ends the run with OnFinish: the owner
// holds on to the calculator until it hears of the end.
TEST_F(CalculatorNotificationTest, ExceptionOnTheWorkerStillEndsWithOnFinish) {
  TRecordingCalculator* calc = Create(0.25L);
  calc->afterSolve = [] { throw std::bad_alloc(); };
  Start(calc);
  ServeUntilFinished();
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnFinish"}));
  EXPECT_EQ(WeightText(1), kOldText);
  Synchronizer::WaitForThreads();
  EXPECT_EQ(log_.destroyThread, log_.solveThread);
}

// The owner discards the calculator whose Start failed; its never-started thread ends
// without running Execute, so there is no computation and no event.
TEST_F(CalculatorNotificationTest, FailedLoadRaisesNoEventAndNeverComputes) {
  grid_.SetCell(2, 1, "abc");
  TRecordingCalculator* calc = Create(0.25L);
  EXPECT_THROW(calc->Start(), EConvertError);
  EXPECT_EQ(reporter_.messages.size(), 1u);
  calc->SetFreeOnTerminate(false);
  delete calc;
  Synchronizer::WaitForThreads();
  EXPECT_FALSE(Synchronizer::CheckSynchronize());
  EXPECT_TRUE(log_.events.empty());
  EXPECT_EQ(log_.solveCalls, 0);
  EXPECT_EQ(log_.destroyThread, std::this_thread::get_id());
  EXPECT_EQ(WeightText(1), kOldText);
}

// The second Start neither loads again (the unreadable cell goes unnoticed) nor raises
// another OnStart.
TEST_F(CalculatorNotificationTest, SecondStartDoesNothing) {
  TRecordingCalculator* calc = Create(0.25L);
  Start(calc);
  grid_.SetCell(1, 1, "abc");
  EXPECT_NO_THROW(calc->Start());
  ServeUntilFinished();
  EXPECT_TRUE(reporter_.messages.empty());
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnResult", "OnFinish"}));
  EXPECT_EQ(log_.solveCalls, 1);
}

TEST_F(CalculatorNotificationTest, StopBeforeStartDoesNothing) {
  TRecordingCalculator* calc = Create(0.25L);
  calc->Stop();
  EXPECT_FALSE(calc->Terminated());
  Start(calc);
  ServeUntilFinished();
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned", "OnResult", "OnFinish"}));
}

// The window is destroyed while the worker computes: the stop ends the computation, no
// notification is served, and the worker still ends and frees the calculator.
TEST_F(CalculatorNotificationTest, ClosingDuringARunServesNoNotificationAndTheWorkerEnds) {
  TRecordingCalculator* calc = Create(0.25L);
  std::promise<void> solving;
  std::promise<void> goOn;
  calc->beforeSolve = [&solving, goOnFuture = goOn.get_future().share()] {
    solving.set_value();
    goOnFuture.wait();
  };
  Start(calc);
  solving.get_future().wait();
  calc->Stop();
  Synchronizer::StopServing();
  goOn.set_value();
  Synchronizer::WaitForThreads();
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned"}));
  EXPECT_EQ(log_.destroyThread, log_.solveThread);
}

// Closed while PublishResult waits for the main thread: the weights are never written.
TEST_F(CalculatorNotificationTest, ClosingWhilePublishResultWaitsWritesNothing) {
  TRecordingCalculator* calc = StartUntilPublishResultWaits();
  calc->Stop();
  Synchronizer::StopServing();
  Synchronizer::WaitForThreads();
  EXPECT_EQ(log_.events, (Events{"OnStart", "Start returned"}));
  EXPECT_EQ(WeightText(1), kOldText);
  EXPECT_EQ(WeightText(2), kOldText);
}

}  // namespace
}  // namespace kelvora::testing
