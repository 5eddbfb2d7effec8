// The thread base alone: suspended creation, the stop request, self-destruction, priority.

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "ThreadTestSupport.h"

namespace kelvora::testing {
namespace {

using ThreadTest = SynchronizedFixture;

TEST_F(ThreadTest, ResumeRunsExecuteOnceOnAnotherThread) {
  std::atomic<int> runs{0};
  std::thread::id worker;
  std::promise<void> ran;
  {
    TLambdaThread thread([&](TLambdaThread&) {
      worker = std::this_thread::get_id();
      ++runs;
      ran.set_value();
    });
    EXPECT_TRUE(thread.Suspended());
    EXPECT_FALSE(thread.Terminated());
    thread.Resume();
    EXPECT_FALSE(thread.Suspended());
    thread.Resume();  // already started: nothing happens
    // Destroying it before Execute began would skip Execute, as a stop request does.
    ran.get_future().wait();
  }  // destruction waits for the end
  EXPECT_EQ(runs, 1);
  EXPECT_NE(worker, std::this_thread::get_id());
}

// Both ways in which a thread begins with the stop request set: terminated before Resume,
// and destroyed without ever being resumed.
TEST_F(ThreadTest, ThreadTerminatedBeforeItStartsSkipsExecute) {
  std::atomic<int> runs{0};
  {
    TLambdaThread thread([&](TLambdaThread&) { ++runs; });
    thread.Terminate();
    thread.Resume();
    EXPECT_TRUE(thread.Terminated());
  }
  {
    TLambdaThread neverResumed([&](TLambdaThread&) { ++runs; });
  }
  Synchronizer::WaitForThreads();
  EXPECT_EQ(runs, 0);
}

TEST_F(ThreadTest, DestroyingARunningThreadStopsItAndWaits) {
  std::promise<void> running;
  std::atomic<bool> sawStop{false};
  {
    TLambdaThread thread([&](TLambdaThread& self) {
      running.set_value();
      while (!self.TerminatedFlag().load()) std::this_thread::yield();
      sawStop = true;
    });
    thread.Resume();
    running.get_future().wait();
  }
  EXPECT_TRUE(sawStop);
}

TEST_F(ThreadTest, FreeOnTerminateDestroysTheObjectOnItsOwnThread) {
  std::thread::id executedOn;
  std::thread::id destroyedOn;
  auto* thread = new TLambdaThread([&](TLambdaThread&) { executedOn = std::this_thread::get_id(); },
                                   [&] { destroyedOn = std::this_thread::get_id(); });
  thread->SetFreeOnTerminate(true);
  thread->Resume();
  Synchronizer::WaitForThreads();  // returns only once the object is gone
  EXPECT_NE(executedOn, std::thread::id());
  EXPECT_EQ(destroyedOn, executedOn);
}

// Raising the priority needs a privilege; with or without it the thread runs, at one nice
// level below the normal one or at the normal one.
TEST_F(ThreadTest, HigherPriorityRunsOneStepUpOrAtNormal) {
  errno = 0;
  const int normalNice = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  int workerNice = 100;
  std::promise<void> ran;
  {
    TLambdaThread thread([&](TLambdaThread&) {
      workerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
      ran.set_value();
    });
    thread.SetPriority(TThreadPriority::tpHigher);
    EXPECT_EQ(thread.Priority(), TThreadPriority::tpHigher);
    thread.Resume();
    ran.get_future().wait();
  }
  const int expectedUp = normalNice > -20 ? normalNice - 1 : normalNice;
  EXPECT_TRUE(workerNice == expectedUp || workerNice == normalNice) << workerNice;
}

TEST_F(ThreadTest, WaitForThreadsReturnsAfterEveryWorkerHasEnded) {
  constexpr int kThreads = 4;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> destroyed{0};
  for (int i = 0; i < kThreads; ++i) {
    auto* thread = new TLambdaThread([released](TLambdaThread&) { released.wait(); },
                                     [&destroyed] { ++destroyed; });
    thread->SetFreeOnTerminate(true);
    thread->Resume();
  }
  EXPECT_EQ(destroyed, 0);
  release.set_value();
  Synchronizer::WaitForThreads();
  EXPECT_EQ(destroyed, kThreads);
}

}  // namespace
}  // namespace kelvora::testing
