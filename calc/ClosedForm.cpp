#include "calc/ClosedForm.h"

#include <fpu_control.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace kelvora {
namespace {

// Faults that end a computation; underflow, denormals and inexact results never do.
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

bool Faulted() {
  return std::fetestexcept(kFaults) != 0;
}

// Extended precision and rounding to nearest for the duration of a computation, with the
// floating-point status clear on entry and on exit, so no pending fault leaks to the caller.
class FpuScope {
 public:
  FpuScope() {
    _FPU_GETCW(saved_);
    fpu_control_t cw = saved_;
    cw = static_cast<fpu_control_t>((cw & ~0x0F00u) | _FPU_EXTENDED | _FPU_RC_NEAREST);
    _FPU_SETCW(cw);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~FpuScope() {
    std::feclearexcept(FE_ALL_EXCEPT);
    _FPU_SETCW(saved_);
  }
  FpuScope(const FpuScope&) = delete;
  FpuScope& operator=(const FpuScope&) = delete;

 private:
  fpu_control_t saved_{};
};

template <class T>
std::unique_ptr<T[]> AllocateUnset(std::uint32_t n) {
  return std::make_unique_for_overwrite<T[]>(n);
}

class ClosedFormRun {
 public:
  ClosedFormRun(const ClosedFormStorage& s, Extended target, const std::atomic<bool>& stop)
      : s_(s), target_(target), stop_(stop) {}

  ClosedFormResult Run() {
    ClosedFormResult result;
    result.weights.reserve(s_.count);
    FpuScope fpu;
    if (!InvertCovariance() || !MultiplyByInverse() || !SumProducts(result.sums) ||
        !ComputeWeights(result.sums)) {
      result.status =
          StopRequested() ? ClosedFormStatus::Stopped : ClosedFormStatus::ZeroPivotOrOverflow;
      return result;
    }
    result.status = ComputeRisk(result.sums, result.risk);
    if (result.HasWeights()) result.weights.assign(s_.weights, s_.weights + s_.count);
    return result;
  }

 private:
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

  // Gauss-Jordan elimination without pivoting. An update of step k reads the step's snapshot
  // only at the pivot row, the pivot column and the element itself; so saving the pivot row
  // and column and updating in place gives the very values of a full snapshot, bit for bit,
  // at a third of the memory traffic. Rows are updated in order, each row along its columns.
  bool InvertCovariance() {
    const std::uint32_t n = s_.count;
    for (std::uint32_t k = 0; k < n; ++k) {
      Extended* const pivotRow = s_.covPrev[k].get();
      Extended* const pivotInverseRow = s_.inversePrev[k].get();
      std::copy_n(s_.cov[k].get(), n, pivotRow);
      std::copy_n(s_.inverse[k].get(), n, pivotInverseRow);
      for (std::uint32_t l = 0; l < n; ++l) s_.covPrev[l][k] = s_.cov[l][k];
      const Extended p = pivotRow[k];

      if (StopRequested() || Faulted()) return false;
      Extended* const cov = s_.cov[k].get();
      Extended* const inverse = s_.inverse[k].get();
      for (std::uint32_t j = 0; j < n; ++j) {
        cov[j] = pivotRow[j] / p;
        inverse[j] = pivotInverseRow[j] / p;
      }
      for (std::uint32_t l = 0; l < n; ++l) {
        if (l == k) continue;
        if (StopRequested() || Faulted()) return false;
        EliminateRow(s_.cov[l].get(), s_.inverse[l].get(), s_.covPrev[l][k], pivotRow,
                     pivotInverseRow, p);
      }
    }
    return !Faulted();
  }

  void EliminateRow(Extended* cov, Extended* inverse, Extended factor, const Extended* pivotRow,
                    const Extended* pivotInverseRow, Extended p) const {
    const std::uint32_t n = s_.count;
    for (std::uint32_t j = 0; j < n; ++j) {
      cov[j] = cov[j] - (factor * pivotRow[j]) / p;
      inverse[j] = inverse[j] - (factor * pivotInverseRow[j]) / p;
    }
  }

  // invOnes = V^-1 * 1, invReturns = V^-1 * m.
  bool MultiplyByInverse() {
    const std::uint32_t n = s_.count;
    for (std::uint32_t l = 0; l < n; ++l) {
      if (StopRequested()) return false;
      const Extended* const row = s_.inverse[l].get();
      for (std::uint32_t c = 0; c < n; ++c) {
        s_.invOnes[l] = s_.invOnes[l] + row[c];
        s_.invReturns[l] = s_.invReturns[l] + s_.returns[c] * row[c];
      }
    }
    return !Faulted();
  }

  bool SumProducts(ClosedFormSums& s) const {
    for (std::uint32_t i = 0; i < s_.count; ++i) {
      if (StopRequested()) return false;
      s.A = s.A + s_.invOnes[i];
      s.B1 = s.B1 + s_.invReturns[i];
      s.C = s.C + s_.returns[i] * s_.invReturns[i];
      s.B2 = s.B2 + s_.returns[i] * s_.invOnes[i];
    }
    return !Faulted();
  }

  bool ComputeWeights(const ClosedFormSums& s) {
    const Extended E = target_;
    for (std::uint32_t i = 0; i < s_.count; ++i) {
      if (StopRequested()) return false;
      s_.weights[i] = ((s.C - E * s.B1) * s_.invOnes[i] + (E * s.A - s.B2) * s_.invReturns[i]) /
                      (s.A * s.C - s.B2 * s.B2);
    }
    return !Faulted();
  }

  // The variance is rounded to double once, just before its square root.
  ClosedFormStatus ComputeRisk(const ClosedFormSums& s, Extended& risk) const {
    const Extended E = target_;
    const Extended q = ((E * E) * s.A - (E * 2) * s.B2 + s.C) / (s.A * s.C - s.B2 * s.B2);
    // volatile keeps the compiler from moving the rounding past the fault test below.
    const volatile double variance = static_cast<double>(q);
    if (Faulted()) return ClosedFormStatus::ZeroPivotOrOverflow;
    if (variance < 0.0) {
      risk = std::numeric_limits<Extended>::quiet_NaN();
      return ClosedFormStatus::NegativeVariance;
    }
    risk = std::sqrt(static_cast<Extended>(variance));
    return ClosedFormStatus::Solved;
  }

  const ClosedFormStorage& s_;
  const Extended target_;
  const std::atomic<bool>& stop_;
};

}  // namespace

ClosedFormBuffers::ClosedFormBuffers(std::uint32_t n)
    : count_(n),
      cov_(std::make_unique<ExtendedRow[]>(n)),
      covPrev_(std::make_unique<ExtendedRow[]>(n)),
      inverse_(std::make_unique<ExtendedRow[]>(n)),
      inversePrev_(std::make_unique<ExtendedRow[]>(n)),
      returns_(AllocateUnset<Extended>(n)),
      weights_(AllocateUnset<Extended>(n)),
      invReturns_(std::make_unique<Extended[]>(n)),
      invOnes_(std::make_unique<Extended[]>(n)) {
  for (std::uint32_t i = 0; i < n; ++i) {
    cov_[i] = AllocateUnset<Extended>(n);
    covPrev_[i] = AllocateUnset<Extended>(n);
    inversePrev_[i] = AllocateUnset<Extended>(n);
    inverse_[i] = std::make_unique<Extended[]>(n);
    inverse_[i][i] = 1.0L;
  }
}

ClosedFormStorage ClosedFormBuffers::Storage() {
  return ClosedFormStorage{count_,         cov_.get(),         covPrev_.get(),
                           inverse_.get(), inversePrev_.get(), returns_.get(),
                           weights_.get(), invReturns_.get(),  invOnes_.get()};
}

ClosedFormResult SolveClosedForm(const ClosedFormStorage& storage, Extended targetReturn,
                                 const std::atomic<bool>& stop) {
  return ClosedFormRun(storage, targetReturn, stop).Run();
}

}  // namespace kelvora
