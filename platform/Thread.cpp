#include "platform/Thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/Synchronizer.h"

namespace kelvora {

// Everything but the stop request and Suspended is guarded by `mutex`; neither of those is
// on the calculation's hot path.
struct TThread::State {
  std::mutex mutex;
  std::thread thread;
  std::atomic<bool> terminated{false};
  std::atomic<bool> suspended{true};
  bool finished = false;
  bool freeOnTerminate = false;
  TThreadPriority priority = TThreadPriority::tpNormal;
  // The worker's kernel id and the niceness it started with, known once it runs.
  pid_t workerId = 0;
  int normalNice = 0;
  bool niceKnown = false;
};

namespace {

// One step above normal is one nice level lower. Lowering the nice value needs a privilege
// that the process may lack: the request then fails and the thread simply runs at normal
// priority, which is all that a priority is allowed to change.
void ApplyPriority(pid_t workerId, int normalNice, TThreadPriority priority) {
  const int nice = priority == TThreadPriority::tpHigher ? normalNice - 1 : normalNice;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(workerId), nice);
}

bool ReadNice(pid_t workerId, int& nice) {
  errno = 0;
  nice = getpriority(PRIO_PROCESS, static_cast<id_t>(workerId));
  return errno == 0;
}

}  // namespace

TThread::TThread() : state_(std::make_unique<State>()) {}

TThread::~TThread() {
  WaitForEnd();
  // Only the worker destroying itself can get here with a live handle; Run has detached it.
  if (state_->thread.joinable()) state_->thread.detach();
}

void TThread::Resume() {
  std::lock_guard lock(state_->mutex);
  if (!state_->suspended) return;
  Synchronizer::ThreadStarting();
  try {
    state_->thread = std::thread(&TThread::Run, this);
  } catch (...) {
    Synchronizer::ThreadEnded();
    throw;
  }
  state_->suspended = false;
}

void TThread::Terminate() {
  state_->terminated = true;
}

bool TThread::Terminated() const {
  return state_->terminated;
}

bool TThread::Suspended() const {
  return state_->suspended;
}

bool TThread::Finished() const {
  std::lock_guard lock(state_->mutex);
  return state_->finished;
}

bool TThread::FreeOnTerminate() const {
  std::lock_guard lock(state_->mutex);
  return state_->freeOnTerminate;
}

void TThread::SetFreeOnTerminate(bool value) {
  std::lock_guard lock(state_->mutex);
  state_->freeOnTerminate = value;
}

TThreadPriority TThread::Priority() const {
  std::lock_guard lock(state_->mutex);
  return state_->priority;
}

void TThread::SetPriority(TThreadPriority value) {
  std::lock_guard lock(state_->mutex);
  state_->priority = value;
  if (state_->niceKnown && !state_->finished) {
    ApplyPriority(state_->workerId, state_->normalNice, value);
  }
}

void TThread::Synchronize(const std::function<void()>& method) {
  Synchronizer::RunOnMainThread(method);
}

const std::atomic<bool>& TThread::TerminatedFlag() const {
  return state_->terminated;
}

void TThread::WaitForEnd() {
  State& state = *state_;
  {
    std::lock_guard lock(state.mutex);
    if (state.finished && !state.thread.joinable()) return;
    if (state.thread.get_id() == std::this_thread::get_id()) return;
    // Whoever waits here destroys the object; the worker must not do it as well.
    state.freeOnTerminate = false;
  }
  Terminate();
  if (Suspended()) {
    try {
      Resume();  // begins with Terminated set, so it ends without running Execute
    } catch (...) {
      return;  // no thread could be created: there is nothing to wait for
    }
  }
  if (state.thread.joinable()) state.thread.join();
}

void TThread::Run(TThread* self) {
  State& state = *self->state_;
  {
    // Resume holds the lock until the handle is stored, so the handle is complete here.
    std::lock_guard lock(state.mutex);
    state.workerId = gettid();
    state.niceKnown = ReadNice(state.workerId, state.normalNice);
    if (state.niceKnown && state.priority != TThreadPriority::tpNormal) {
      ApplyPriority(state.workerId, state.normalNice, state.priority);
    }
  }
  if (!self->Terminated()) {
    try {
      self->Execute();
    } catch (...) {
      // An exception has nowhere to go on a worker; the thread still ends in order.
    }
  }
  bool freeSelf = false;
  {
    std::lock_guard lock(state.mutex);
    state.finished = true;
    freeSelf = state.freeOnTerminate;
    if (freeSelf) state.thread.detach();
  }
  if (freeSelf) delete self;
  // `self` may be gone from here on: the owner joins or the worker has deleted it.
  Synchronizer::ThreadEnded();
}

}  // namespace kelvora
