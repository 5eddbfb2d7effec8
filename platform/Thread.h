#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "NotifyEvent.h"

namespace kelvora {

enum class TThreadPriority { tpNormal, tpHigher };

// A worker thread that is created suspended and runs Execute once it is resumed.
//
// Contract:
// - Created suspended: nothing runs until Resume(). Suspended() is true until Resume() has
//   really started the thread; Resume() on a started thread does nothing.
// - Terminate() sets Terminated(), an atomic flag that only goes from false to true.
//   A thread that begins with Terminated() set does not run Execute().
// - FreeOnTerminate(): when true, the object is destroyed on its own thread after Execute()
//   returns.
// - Priority(): tpHigher runs one step above normal where the system permits it; where it
//   does not, the thread runs at normal priority and no error is raised.
// - Destroying an unfinished thread requests termination, starts it if it never started, and
//   waits until it has ended. Derived destructors call WaitForEnd() first, so that the worker
//   no longer touches their members while they are torn down. The main thread must not wait
//   so for a worker that needs it in Synchronize: the owner destroys only a thread that never
//   started; a started one destroys itself (FreeOnTerminate) or the main thread stops serving
//   first.
// - An exception that escapes Execute() ends the thread in order (it is dropped).
class TThread : public TObject {
 public:
  TThread();
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Resume();
  void Terminate();
  bool Terminated() const;
  bool Suspended() const;
  // True once the thread function is done with Execute (or skipped it); the thread itself
  // may still be returning.
  bool Finished() const;
  bool FreeOnTerminate() const;
  void SetFreeOnTerminate(bool value);
  TThreadPriority Priority() const;
  void SetPriority(TThreadPriority value);

 protected:
  virtual void Execute() = 0;

  // Runs `method` on the main thread and blocks until it has run. On the main thread itself
  // it runs at once. Once the main thread has stopped serving (the window is being
  // destroyed), it returns without running `method`. An exception thrown by `method` is
  // rethrown here, on the worker, so that it never unwinds the main thread's event loop.
  void Synchronize(const std::function<void()>& method);

  // The stop request, for code that polls it in a hot loop.
  const std::atomic<bool>& TerminatedFlag() const;

  // Ends the thread as the destructor does: request termination, start it if it never
  // started, wait for it. Does nothing on the thread itself or once it has ended.
  void WaitForEnd();

 private:
  struct State;
  static void Run(TThread* self);
  std::unique_ptr<State> state_;
};

}  // namespace kelvora
