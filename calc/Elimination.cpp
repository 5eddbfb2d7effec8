#include "calc/Elimination.h"

#include <algorithm>
#include <exception>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "calc/FpuScope.h"
#include "calc/StepBarrier.h"

namespace kelvora {
namespace {

// Step k reads, besides the element it updates, only the pivot row as it was before the step
// (saved in covPrev[k] and inversePrev[k]) and the row's own element in the pivot column
// (read before the row is touched). So the rows of a step can be updated in any order and on
// any thread, each along its columns as always, and give the values of a full snapshot bit
// for bit; the step's pivot row is saved by whichever thread finishes it in the step before.
//
// The inverse's columns right of step k are still the identity's in every row, and the pivot
// row holds zeros there. Updating them would only subtract or divide zeros: no value changes
// but the sign of a zero, which no later sum can show (a sum started at +0 never becomes -0),
// and no fault is raised that the division of the pivot by itself in the same step does not
// raise as well. They are left alone: a quarter of the element updates.
class Elimination {
 public:
  Elimination(const ClosedFormStorage& s, const std::atomic<bool>& stop,
              const ClosedFormOptions& options)
      : s_(s), n_(s.count), stop_(stop), progress_(options.progress) {}

  InversionStatus Run(unsigned workers) {
    if (n_ == 0) return InversionStatus::Inverted;
    SavePivotRow(0);
    if (workers <= 1) {
      RunOnCallingThread();
    } else {
      RunShared(workers);
    }
    return interrupted_.load(std::memory_order_relaxed) ? InversionStatus::Interrupted
                                                        : InversionStatus::Inverted;
  }

 private:
  void RunOnCallingThread() {
    for (std::uint32_t k = 0; k < n_; ++k) {
      if (!UpdateRows(k, 0, n_)) {
        interrupted_.store(true, std::memory_order_relaxed);
        return;
      }
      Report(k + 1);
    }
  }

  // A pool for the whole solve: the calling thread and up to workers - 1 helpers, each with a
  // fixed contiguous block of rows, one barrier for each step.
  void RunShared(unsigned workers) {
    {
      std::vector<std::jthread> helpers;
      try {
        helpers.reserve(workers - 1);
        for (unsigned w = 1; w < workers; ++w) {
          helpers.emplace_back([this, w] {
            FpuScope fpu;
            Work(w);
            helperFaults_.fetch_or(std::fetestexcept(kFaults), std::memory_order_relaxed);
          });
        }
      } catch (const std::exception&) {
        // No more threads to be had: the rows are shared among those there are.
      }
      workers_ = static_cast<unsigned>(helpers.size()) + 1;
      stepEnd_.emplace(workers_);
      start_.count_down();
      Work(0);
    }  // the helpers are joined here
    // The caller tells a zero pivot from an overflow by its own flags: hand it the helpers'.
    const int faults = helperFaults_.load(std::memory_order_relaxed);
    if (faults != 0) std::feraiseexcept(faults);
  }

  void Work(unsigned w) {
    start_.wait();
    const std::uint32_t first = BlockStart(w);
    const std::uint32_t last = BlockStart(w + 1);
    for (std::uint32_t k = 0; k < n_; ++k) {
      if (!UpdateRows(k, first, last)) interrupted_.store(true, std::memory_order_relaxed);
      // The last thread to arrive decides for all, so that all read the same decision.
      stepEnd_->ArriveAndWait([this] { EndStep(); });
      if (!goOn_) return;
    }
  }

  std::uint32_t BlockStart(unsigned w) const {
    return static_cast<std::uint32_t>(std::uint64_t{n_} * w / workers_);
  }

  // A step is done when no thread was interrupted in it; the faults of a step are the union of
  // every thread's own. A progress callback that throws ends the program here rather than
  // leaving the other threads waiting.
  void EndStep() noexcept {
    if (interrupted_.load(std::memory_order_relaxed)) {
      goOn_ = false;
      return;
    }
    Report(++stepsDone_);
  }

  void Report(std::uint32_t stepsDone) const {
    if (progress_) progress_(stepsDone);
  }

  // Updates rows [first, last) for step k. False as soon as the stop request, a fault of
  // this thread or another thread's interruption is seen, before the next row.
  bool UpdateRows(std::uint32_t k, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t l = first; l < last; ++l) {
      if (ShouldStop() || Faulted()) return false;
      if (l == k) {
        DividePivotRow(k);
      } else {
        EliminateRow(l, k);
      }
      // Row k + 1 is final for this step: save it as the pivot row of the next.
      if (l == k + 1) SavePivotRow(l);
    }
    return !Faulted();
  }

  bool ShouldStop() const {
    return stop_.load(std::memory_order_relaxed) || interrupted_.load(std::memory_order_relaxed);
  }

  // The inverse's part of a pivot row that step k reads: its columns up to k.
  void SavePivotRow(std::uint32_t k) {
    std::copy_n(s_.cov[k].get(), n_, s_.covPrev[k].get());
    std::copy_n(s_.inverse[k].get(), k + 1, s_.inversePrev[k].get());
  }

  void DividePivotRow(std::uint32_t k) {
    const Extended* const pivotRow = s_.covPrev[k].get();
    const Extended* const pivotInverseRow = s_.inversePrev[k].get();
    const Extended p = pivotRow[k];
    Extended* const cov = s_.cov[k].get();
    Extended* const inverse = s_.inverse[k].get();
    for (std::uint32_t j = 0; j < n_; ++j) cov[j] = pivotRow[j] / p;
    for (std::uint32_t j = 0; j <= k; ++j) inverse[j] = pivotInverseRow[j] / p;
  }

  void EliminateRow(std::uint32_t l, std::uint32_t k) {
    const Extended* const pivotRow = s_.covPrev[k].get();
    const Extended* const pivotInverseRow = s_.inversePrev[k].get();
    const Extended p = pivotRow[k];
    Extended* const cov = s_.cov[l].get();
    Extended* const inverse = s_.inverse[l].get();
    const Extended factor = cov[k];
    for (std::uint32_t j = 0; j < n_; ++j) cov[j] = cov[j] - (factor * pivotRow[j]) / p;
    for (std::uint32_t j = 0; j <= k; ++j) {
      inverse[j] = inverse[j] - (factor * pivotInverseRow[j]) / p;
    }
  }

  const ClosedFormStorage& s_;
  const std::uint32_t n_;
  const std::atomic<bool>& stop_;
  const std::function<void(std::uint32_t)>& progress_;

  // Set by a thread that stopped before the end of its rows; read by all.
  std::atomic<bool> interrupted_{false};
  std::atomic<int> helperFaults_{0};
  // The threads' shared state: set before start_ opens, or by EndStep inside the barrier.
  unsigned workers_ = 1;
  std::latch start_{1};
  std::optional<StepBarrier> stepEnd_;
  bool goOn_ = true;
  std::uint32_t stepsDone_ = 0;
};

}  // namespace

unsigned EliminationWorkers(std::uint32_t count, const ClosedFormOptions& options) {
  if (count < 2 || count < options.minParallelSize) return 1;
  const unsigned asked =
      options.workers != 0 ? options.workers : std::thread::hardware_concurrency();
  return std::clamp(asked, 1u, static_cast<unsigned>(count));
}

InversionStatus InvertInPlace(const ClosedFormStorage& storage, const std::atomic<bool>& stop,
                              const ClosedFormOptions& options) {
  return Elimination(storage, stop, options).Run(EliminationWorkers(storage.count, options));
}

// Step k updates n elements of the matrix and k + 1 of the inverse in each of the n rows.
double EliminationShareDone(std::uint32_t steps, std::uint32_t count) {
  if (count == 0) return 1.0;
  const auto work = [count](double s) { return s * count + s * (s + 1) / 2; };
  return work(std::min(steps, count)) / work(count);
}

}  // namespace kelvora
