#pragma once

#include <chrono>
#include <functional>

namespace kelvora {

// The main thread's side of TThread::Synchronize: a queue of calls that workers hand to the
// main thread and wait on. The main thread serves it from its event loop (the Qt half posts
// an event through the wake-up callback) or, where there is no event loop, by calling
// CheckSynchronize in a loop of its own.
namespace Synchronizer {

// Records the calling thread as the main thread. Start-up calls it first thing.
void SetMainThread();
bool IsMainThread();

// Called on a worker each time it queues a call, so that the main thread's loop wakes up.
// It runs under the queue's lock (so that once nullptr is set no wake-up is in flight) and
// must not call back into the Synchronizer. nullptr removes it.
void SetWakeUp(std::function<void()> wakeUp);

// Main thread: runs every queued call, in the order queued, after waiting up to `wait` for
// the first one. Returns whether any call ran.
bool CheckSynchronize(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// Main thread: from now on no call runs. Workers waiting now, and every later call, return
// at once without running their method.
void StopServing();
// Serving again, for tests that stop serving and go on.
void ResumeServing();
bool Serving();

// Waits until every thread that was started has ended. The exit path calls it after the
// window is gone; a worker ends within one stop check once it has been asked to stop.
void WaitForThreads();

// The worker's side, for TThread.
// Queues `method` for the main thread and waits until it has run or serving has stopped;
// returns whether it ran. An exception thrown by `method` is rethrown here. On the main
// thread it runs at once (while serving).
bool RunOnMainThread(const std::function<void()>& method);
// The count of live threads behind WaitForThreads: a thread counts from just before it is
// created until its thread function has finished with the object.
void ThreadStarting();
void ThreadEnded();

}  // namespace Synchronizer
}  // namespace kelvora
