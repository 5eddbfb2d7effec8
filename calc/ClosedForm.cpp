#include "calc/ClosedForm.h"

#include <cmath>
#include <limits>

#include "calc/Elimination.h"
#include "calc/FpuScope.h"

namespace kelvora {
namespace {

template <class T>
std::unique_ptr<T[]> AllocateUnset(std::uint32_t n) {
  return std::make_unique_for_overwrite<T[]>(n);
}

class ClosedFormRun {
 public:
  ClosedFormRun(const ClosedFormStorage& s, Extended target, const std::atomic<bool>& stop,
                const ClosedFormOptions& options)
      : s_(s), target_(target), stop_(stop), options_(options) {}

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

  // Gauss-Jordan elimination without pivoting, on one thread or on several.
  bool InvertCovariance() {
    return InvertInPlace(s_, stop_, options_) == InversionStatus::Inverted;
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
  const ClosedFormOptions& options_;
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
                                 const std::atomic<bool>& stop, const ClosedFormOptions& options) {
  return ClosedFormRun(storage, targetReturn, stop, options).Run();
}

}  // namespace kelvora
