#pragma once

// Shared by the threaded tests: a thread whose body is a lambda, and a fixture that leaves
// the main thread's side of Synchronize as it found it.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/Synchronizer.h"
#include "platform/Thread.h"

namespace kelvora::testing {

class TLambdaThread : public TThread {
 public:
  explicit TLambdaThread(std::function<void(TLambdaThread&)> body,
                         std::function<void()> onDestroy = nullptr)
      : body_(std::move(body)), onDestroy_(std::move(onDestroy)) {}
  ~TLambdaThread() override {
    WaitForEnd();
    if (onDestroy_) onDestroy_();
  }

  using TThread::Synchronize;
  using TThread::TerminatedFlag;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(TLambdaThread&)> body_;
  std::function<void()> onDestroy_;
};

class SynchronizedFixture : public ::testing::Test {
 protected:
  void SetUp() override { Synchronizer::SetMainThread(); }
  void TearDown() override {
    Synchronizer::SetWakeUp(nullptr);
    Synchronizer::ResumeServing();
    Synchronizer::WaitForThreads();
  }
};

}  // namespace kelvora::testing
