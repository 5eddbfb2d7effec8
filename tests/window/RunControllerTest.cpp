// The run controller on its own: a worker it owns from start to end, the outcome by signals
// served from the Qt event loop, and its destruction as the only ending of a run. Plain
// in-memory tables stand in for the window's, and GoogleTest for QtTest (whose watchdog
// thread, inside uninstrumented Qt, looks racy to it), so that this runs under
// ThreadSanitizer too.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeldCalculator.h"
#include "RunController.h"
#include "platform/Synchronizer.h"
#include "qtplatform/QtSynchronizer.h"
#include "support/RecordingReporter.h"
#include "support/ThreeSecurityExample.h"

namespace kelvora {
namespace {

namespace example = testing::example;

// The example's three tables, with `covariance` in the grid.
struct TExampleTables {
  explicit TExampleTables(const char* const (&covariance)[3][3] = example::kCovariance) {
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) grid.SetCell(c + 1, r + 1, covariance[c][r]);
    for (int r = 0; r < 3; ++r) returns.SetCell(1, r + 1, example::kReturns[r]);
  }
  RunTables Tables() { return {&grid, &returns, &weights}; }
  std::vector<std::string> Weights() const {
    return {weights.Cell(1, 1), weights.Cell(1, 2), weights.Cell(1, 3)};
  }
  TMemoryTable grid{4, 4};
  TMemoryTable returns{2, 4};
  TMemoryTable weights{2, 4};
};

constexpr const char* kSingular[3][3] = {{"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}};

// Every signal of a controller, in the order raised, with what the finish said.
struct TSignalLog {
  explicit TSignalLog(RunController& run) {
    QObject::connect(&run, &RunController::started, [this] { order += 's'; });
    QObject::connect(&run, &RunController::resultReady,
                     [this](const TPackageCalculator& calculator) {
                       order += 'r';
                       risk = calculator.MinRisk();
                     });
    QObject::connect(&run, &RunController::finished,
                     [this, &run](const TPackageCalculator&, RunEnd how) {
                       order += 'f';
                       end = how;
                       idleAtFinish = run.Calculator() == nullptr;
                     });
  }
  std::string order;
  RunEnd end = RunEnd::Completed;
  Extended risk = -1;
  bool idleAtFinish = false;
};

const std::vector<std::string> kNoWeights(3);

// Serves the event loop, and with it the worker's calls, until `done` or a minute has gone.
bool ServeUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(std::chrono::minutes(1));
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

// One application and one synchronizer for the whole program, as the window has.
class TQtEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    application_ = std::make_unique<QCoreApplication>(argc_, argv_);
    synchronizer_ = std::make_unique<TQtSynchronizer>();
  }
  void TearDown() override {
    synchronizer_.reset();
    application_.reset();
  }

 private:
  int argc_ = 1;
  char name_[28] = "kelvora_run_controller_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
  std::unique_ptr<TQtSynchronizer> synchronizer_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class RunControllerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Synchronizer::WaitForThreads();
    Synchronizer::ResumeServing();
  }
};

struct TEndCase {
  const char* name;
  bool singular;
  std::string order;
  RunEnd end;
};

class RunEndTest : public RunControllerTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(RunEndTest, RunEndsAsItsInputAsks) {
  const TEndCase& c = GetParam();
  TExampleTables tables(c.singular ? kSingular : example::kCovariance);
  testing::TRecordingReporter boxes;
  RunController run;
  TSignalLog log(run);
  ASSERT_TRUE(run.Start(tables.Tables(), 0.15L, boxes));
  ASSERT_NE(run.Calculator(), nullptr);
  EXPECT_EQ(run.Calculator()->Priority(), TThreadPriority::tpHigher);
  // A second start while one runs does nothing.
  EXPECT_FALSE(run.Start(tables.Tables(), 0.15L, boxes));
  ASSERT_TRUE(ServeUntil([&] { return log.order.size() == c.order.size(); })) << log.order;
  EXPECT_EQ(log.order, c.order);
  EXPECT_EQ(log.end, c.end);
  EXPECT_TRUE(log.idleAtFinish);
  EXPECT_TRUE(boxes.messages.empty());
  if (c.singular) {
    EXPECT_EQ(tables.Weights(), kNoWeights);
  } else {
    EXPECT_EQ(tables.Weights(), (std::vector<std::string>(std::begin(example::kWeights),
                                                          std::end(example::kWeights))));
    EXPECT_LT(std::abs(log.risk - 0.1971386222L), 1e-10L);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEndTest,
                         ::testing::Values(TEndCase{"Result", false, "srf", RunEnd::Completed},
                                           TEndCase{"ZeroPivot", true, "sf", RunEnd::Failed}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RunControllerTest, StoppedRunPublishesNothing) {
  TExampleTables tables;
  auto gate = std::make_shared<testing::TSolveGate>();
  RunController run(testing::HeldRuns(gate));
  TSignalLog log(run);
  testing::TRecordingReporter boxes;
  ASSERT_TRUE(run.Start(tables.Tables(), 0.15L, boxes));
  ASSERT_TRUE(ServeUntil([&] { return gate->Arrivals() == 1; }));
  run.Stop();
  ASSERT_TRUE(ServeUntil([&] { return log.order == "sf"; }));
  EXPECT_EQ(log.end, RunEnd::Stopped);
  EXPECT_EQ(tables.Weights(), kNoWeights);
}

TEST_F(RunControllerTest, UnreadableCellStartsNothing) {
  TExampleTables tables;
  tables.grid.SetCell(2, 1, "x");
  testing::TRecordingReporter boxes;
  RunController run;
  TSignalLog log(run);
  EXPECT_FALSE(run.Start(tables.Tables(), 0.15L, boxes));
  EXPECT_EQ(run.Calculator(), nullptr);
  EXPECT_EQ(boxes.messages.size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.order.empty());
}

// Destroying the controller is the run's only ending: it stops the worker and waits for it,
// whether the worker is held in Solve or has a result waiting for the main thread, and
// whether the main thread still serves the worker's calls or no longer does. No handler
// hears of it; a result already computed may still be written to its list.
struct TDestroyCase {
  const char* name;
  bool resultWaiting;
  bool serving;
};

class DestroyTest : public RunControllerTest, public ::testing::WithParamInterface<TDestroyCase> {};

TEST_P(DestroyTest, DestroyingTheControllerEndsTheRunWithoutASignal) {
  const TDestroyCase& c = GetParam();
  TExampleTables tables;
  auto gate = std::make_shared<testing::TSolveGate>();
  auto run = std::make_unique<RunController>(testing::HeldRuns(gate));
  TSignalLog log(*run);
  testing::TRecordingReporter boxes;
  ASSERT_TRUE(run->Start(tables.Tables(), 0.15L, boxes));
  if (c.resultWaiting) {
    gate->Open();
    gate->WaitForDeparture();
  } else {
    ASSERT_TRUE(ServeUntil([&] { return gate->Arrivals() == 1; }));
  }
  if (!c.serving) Synchronizer::StopServing();
  run.reset();
  EXPECT_EQ(gate->Departures(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(log.order, "s");
  if (!c.resultWaiting || !c.serving) {
    EXPECT_EQ(tables.Weights(), kNoWeights);
  }
}

INSTANTIATE_TEST_SUITE_P(Points, DestroyTest,
                         ::testing::Values(TDestroyCase{"HeldServed", false, true},
                                           TDestroyCase{"HeldNotServed", false, false},
                                           TDestroyCase{"ResultWaitingServed", true, true},
                                           TDestroyCase{"ResultWaitingNotServed", true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvora
