#include "platform/Synchronizer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace kelvora::Synchronizer {
namespace {

// One call a worker waits on. It lives on the worker's stack until `answered` is true.
struct TPendingCall {
  const std::function<void()>* method = nullptr;
  bool answered = false;
  bool ran = false;
  std::exception_ptr error;
};

struct TQueue {
  std::mutex mutex;
  std::condition_variable callQueued;    // the main thread's plain loop waits on it
  std::condition_variable callAnswered;  // workers wait on it
  std::deque<TPendingCall*> calls;
  bool serving = true;
  std::function<void()> wakeUp;
  std::condition_variable threadEnded;
  int liveThreads = 0;
};

// Never destroyed: a detached worker may still leave it while the process exits.
TQueue& Queue() {
  static TQueue* const kQueue = new TQueue;
  return *kQueue;
}

// The thread that runs static initialisation is the main thread until start-up says so.
std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};

void Answer(TQueue& queue, TPendingCall& call, bool ran) {
  call.ran = ran;
  call.answered = true;
  queue.callAnswered.notify_all();
}

// Takes the oldest queued call, or nullptr when none is left or serving has stopped.
TPendingCall* TakeCall(TQueue& queue) {
  std::lock_guard lock(queue.mutex);
  if (!queue.serving || queue.calls.empty()) return nullptr;
  TPendingCall* call = queue.calls.front();
  queue.calls.pop_front();
  return call;
}

void Serve(TQueue& queue, TPendingCall& call) {
  try {
    (*call.method)();
  } catch (...) {
    call.error = std::current_exception();
  }
  std::lock_guard lock(queue.mutex);
  Answer(queue, call, true);
}

}  // namespace

void SetMainThread() {
  mainThread = std::this_thread::get_id();
}

bool IsMainThread() {
  return mainThread.load() == std::this_thread::get_id();
}

void SetWakeUp(std::function<void()> wakeUp) {
  TQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.wakeUp = std::move(wakeUp);
}

// Calls are taken one at a time, so that a call that stops serving (a handler that begins
// closing the window) keeps every call behind it from running.
bool CheckSynchronize(std::chrono::milliseconds wait) {
  TQueue& queue = Queue();
  if (wait.count() > 0) {
    std::unique_lock lock(queue.mutex);
    queue.callQueued.wait_for(lock, wait, [&] { return !queue.calls.empty() || !queue.serving; });
  }
  bool anyRan = false;
  while (TPendingCall* call = TakeCall(queue)) {
    Serve(queue, *call);
    anyRan = true;
  }
  return anyRan;
}

void StopServing() {
  TQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.serving = false;
  for (TPendingCall* call : queue.calls) Answer(queue, *call, false);
  queue.calls.clear();
  queue.callQueued.notify_all();
}

void ResumeServing() {
  TQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.serving = true;
}

bool Serving() {
  TQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  return queue.serving;
}

void WaitForThreads() {
  TQueue& queue = Queue();
  std::unique_lock lock(queue.mutex);
  queue.threadEnded.wait(lock, [&] { return queue.liveThreads == 0; });
}

bool RunOnMainThread(const std::function<void()>& method) {
  if (IsMainThread()) {
    if (!Serving()) return false;
    method();
    return true;
  }
  TQueue& queue = Queue();
  TPendingCall call;
  call.method = &method;
  {
    std::unique_lock lock(queue.mutex);
    if (!queue.serving) return false;
    queue.calls.push_back(&call);
    if (queue.wakeUp) queue.wakeUp();
    queue.callQueued.notify_all();
    queue.callAnswered.wait(lock, [&] { return call.answered; });
  }
  if (call.error) std::rethrow_exception(call.error);
  return call.ran;
}

void ThreadStarting() {
  TQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  ++queue.liveThreads;
}

void ThreadEnded() {
  TQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  --queue.liveThreads;
  queue.threadEnded.notify_all();
}

}  // namespace kelvora::Synchronizer
