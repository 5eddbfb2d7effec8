#pragma once

// The barrier that ends each elimination step. It spins a while before it sleeps: at a few
// hundred rows a step lasts a fraction of a millisecond, less than it takes a busy machine to
// wake a sleeping thread, so std::barrier, which sleeps almost at once, lost most of the gain.

#include <atomic>
#include <cstdint>

namespace kelvora {

class StepBarrier {
 public:
  // Expects: count >= 1 threads that each call ArriveAndWait once for every phase.
  explicit StepBarrier(unsigned count) : count_(count) {}
  StepBarrier(const StepBarrier&) = delete;
  StepBarrier& operator=(const StepBarrier&) = delete;

  // Returns once all threads have arrived. The last to arrive runs `lastArrived` first, before
  // any thread returns; whatever any thread wrote before arriving is visible to it, and what
  // it writes is visible to all after the return.
  template <class F>
  void ArriveAndWait(F&& lastArrived) {
    const std::uint32_t phase = phase_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
      arrived_.store(0, std::memory_order_relaxed);
      lastArrived();
      phase_.store(phase + 1, std::memory_order_release);
      phase_.notify_all();
      return;
    }
    for (int spin = 0; spin < kSpins; ++spin) {
      if (phase_.load(std::memory_order_acquire) != phase) return;
      __builtin_ia32_pause();
    }
    while (phase_.load(std::memory_order_acquire) == phase) {
      phase_.wait(phase, std::memory_order_acquire);
    }
  }

 private:
  // About a tenth of a millisecond of pauses.
  static constexpr int kSpins = 4000;

  const unsigned count_;
  std::atomic<unsigned> arrived_{0};
  std::atomic<std::uint32_t> phase_{0};
};

}  // namespace kelvora
