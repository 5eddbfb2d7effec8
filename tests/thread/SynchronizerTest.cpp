// Synchronize and the main thread's plain loop: who runs a call, when the worker goes on,
// and what stopping the service does to waiting and later calls.

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "ThreadTestSupport.h"

namespace kelvora::testing {
namespace {

using namespace std::chrono_literals;

// Long enough never to run out on a loaded machine; the loop returns as soon as a call ran.
constexpr auto kPatience = 30s;

class SynchronizerTest : public SynchronizedFixture {
 protected:
  // Resolves `queued` the first time a worker hands a call to the main thread.
  void WatchForQueuedCall() {
    Synchronizer::SetWakeUp([this] {
      if (!queuedSignalled_.exchange(true)) queued_.set_value();
    });
  }
  void WaitUntilQueued() { queued_.get_future().wait(); }

 private:
  std::atomic<bool> queuedSignalled_{false};
  std::promise<void> queued_;
};

TEST_F(SynchronizerTest, CallRunsOnTheMainThreadWhileTheWorkerWaits) {
  std::atomic<bool> workerPastCall{false};
  bool ranOnMain = false;
  bool workerWasWaiting = false;
  TLambdaThread thread([&](TLambdaThread& self) {
    self.Synchronize([&] {
      ranOnMain = Synchronizer::IsMainThread();
      workerWasWaiting = !workerPastCall.load();
    });
    workerPastCall = true;
  });
  thread.Resume();
  ASSERT_TRUE(Synchronizer::CheckSynchronize(kPatience));
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(workerWasWaiting);
}

TEST_F(SynchronizerTest, CallsRunInTheOrderQueuedAndOnlyWhenServed) {
  std::string order;
  WatchForQueuedCall();
  TLambdaThread thread([&](TLambdaThread& self) {
    self.Synchronize([&] { order += 'a'; });
    self.Synchronize([&] { order += 'b'; });
  });
  thread.Resume();
  WaitUntilQueued();
  EXPECT_EQ(order, "");  // nothing runs until the main thread serves
  while (order.size() < 2) ASSERT_TRUE(Synchronizer::CheckSynchronize(kPatience));
  EXPECT_EQ(order, "ab");
}

TEST_F(SynchronizerTest, OnTheMainThreadACallRunsAtOnce) {
  bool ran = false;
  EXPECT_TRUE(Synchronizer::RunOnMainThread([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(Synchronizer::CheckSynchronize());
}

TEST_F(SynchronizerTest, ExceptionOfACallIsRethrownOnTheWorker) {
  std::string caught;
  {
    TLambdaThread thread([&](TLambdaThread& self) {
      try {
        self.Synchronize([] { throw std::runtime_error("boom"); });
      } catch (const std::runtime_error& e) {
        caught = e.what();
      }
    });
    thread.Resume();
    ASSERT_TRUE(Synchronizer::CheckSynchronize(kPatience));
  }  // waits for the worker
  EXPECT_EQ(caught, "boom");
}

// The window is being destroyed while a worker waits: the waiting call and every later one
// return without running, and the worker ends on its own.
TEST_F(SynchronizerTest, StopServingReleasesWaitingAndLaterCallsWithoutRunningThem) {
  std::atomic<int> ran{0};
  std::atomic<bool> ended{false};
  WatchForQueuedCall();
  auto* thread = new TLambdaThread(
      [&](TLambdaThread& self) {
        self.Synchronize([&] { ++ran; });
        self.Synchronize([&] { ++ran; });
      },
      [&] { ended = true; });
  thread->SetFreeOnTerminate(true);
  thread->Resume();
  WaitUntilQueued();
  Synchronizer::StopServing();
  EXPECT_FALSE(Synchronizer::Serving());
  Synchronizer::WaitForThreads();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(Synchronizer::CheckSynchronize());
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(Synchronizer::RunOnMainThread([&] { ++ran; }));
  EXPECT_EQ(ran, 0);
}

// A call that begins closing the window keeps the calls queued behind it from running.
TEST_F(SynchronizerTest, CallThatStopsServingKeepsLaterQueuedCallsFromRunning) {
  std::atomic<int> queuedCalls{0};
  std::promise<void> firstQueued;
  std::promise<void> bothQueued;
  std::shared_future<void> firstIsQueued = firstQueued.get_future().share();
  Synchronizer::SetWakeUp([&] {
    const int count = ++queuedCalls;
    if (count == 1) firstQueued.set_value();
    if (count == 2) bothQueued.set_value();
  });
  std::atomic<int> laterRan{0};
  TLambdaThread closing(
      [&](TLambdaThread& self) { self.Synchronize([] { Synchronizer::StopServing(); }); });
  TLambdaThread later([&](TLambdaThread& self) {
    firstIsQueued.wait();
    self.Synchronize([&] { ++laterRan; });
  });
  closing.Resume();
  later.Resume();
  bothQueued.get_future().wait();
  EXPECT_TRUE(Synchronizer::CheckSynchronize());
  EXPECT_EQ(laterRan, 0);
}

}  // namespace
}  // namespace kelvora::testing
