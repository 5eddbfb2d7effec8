#include "calc/ClosedForm.h"

#include <cmath>
#include <limits>

#include "calc/Elimination.h"
#include "calc/FpuScope.h"

namespace kelvora {
namespace {

// Puts the floating-point status flags back as they were on entry: for side computations
// whose faults must not count as the solver's.
class FaultFlagsKept {
 public:
  FaultFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~FaultFlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  FaultFlagsKept(const FaultFlagsKept&) = delete;
  FaultFlagsKept& operator=(const FaultFlagsKept&) = delete;

 private:
  std::fexcept_t saved_{};
};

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
    if (!InvertCovariance() || !MultiplyByInverse() || !SumProducts(result.sums)) {
      result.status = FailureStatus();
      return result;
    }
    result.degeneracy = TestDegeneracy(result.sums);
    if (Faulted()) {
      // A*C - B2*B2 overflowed: the weights would have faulted at the same product.
      result.status = FailureStatus();
      return result;
    }
    result.status =
        IsDegenerate(result.degeneracy) ? SolveDegenerate(result) : SolveGeneral(result);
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

  ClosedFormStatus SolveGeneral(ClosedFormResult& r) {
    if (!ComputeWeights(r.sums)) return FailureStatus();
    return ComputeRisk(r.sums, r.risk);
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

  ClosedFormStatus ComputeRisk(const ClosedFormSums& s, Extended& risk) const {
    const Extended E = target_;
    const Extended q = ((E * E) * s.A - (E * 2) * s.B2 + s.C) / (s.A * s.C - s.B2 * s.B2);
    return RiskOfVariance(q, risk, ClosedFormStatus::Solved);
  }

  // The variance is rounded to double once, just before its square root.
  ClosedFormStatus RiskOfVariance(Extended q, Extended& risk, ClosedFormStatus solved) const {
    // volatile keeps the compiler from moving the rounding past the fault test below.
    const volatile double variance = static_cast<double>(q);
    if (Faulted()) return FailureStatus();
    if (variance < 0.0) {
      risk = std::numeric_limits<Extended>::quiet_NaN();
      return ClosedFormStatus::NegativeVariance;
    }
    risk = std::sqrt(static_cast<Extended>(variance));
    return solved;
  }

  // What ended a computation early: a stop request, else the fault the status flags show. An
  // overflow may be followed by invalid operations on its infinity before the next check, so
  // it is tested first; an invalid operation or a division by zero alone can only come from a
  // zero divisor, since every input and every checked intermediate is finite.
  ClosedFormStatus FailureStatus() const {
    if (StopRequested()) return ClosedFormStatus::Stopped;
    return std::fetestexcept(FE_OVERFLOW) != 0 ? ClosedFormStatus::Overflow
                                               : ClosedFormStatus::ZeroPivot;
  }

  // ---- Equal returns ---------------------------------------------------------------------
  //
  // With M the inverse as stored and m = x 1, exact arithmetic gives A = 1'M1, B2 = x A and
  // C = x^2 A, so D = A*C - B2*B2 = 0 whatever M is: a computed D then comes from the rounding
  // of phases 2 and 3 and of D itself, never from the inversion. That rounding is bounded by
  // the same sums taken over absolute values, Abar = sum |M_lc|, Bbar = sum |m_l| |M_lc|,
  // Cbar = sum |m_l| |m_c| |M_lc|, with u = 2^-64: the recursive sums give |dA| <= g(2n) Abar,
  // |dB2| <= g(2n) Bbar and |dC| <= g(2n+1) Cbar, g(k) = k u / (1 - k u); with the two
  // products and the difference,
  //   |D computed - D| <= (4n + 3) u (Abar Cbar + Bbar^2) (1 + O(n u)).
  // The bound doubles the factor, (8n + 16) u, to cover the higher-order terms and its own
  // rounding. Returns whose D is no larger than that cannot be told from equal returns;
  // returns whose D exceeds it go on through the general closed form unchanged. Nothing here
  // writes the storage, and the fault flags are put back as they were, so every problem that
  // is not degenerate keeps its bits. Scaling V or m scales D and the bound alike.
  struct AbsoluteSums {
    Extended A = 0.0L;
    Extended B = 0.0L;
    Extended C = 0.0L;
  };

  Extended ErrorFactor() const {
    const Extended u = std::numeric_limits<Extended>::epsilon() / 2;
    return (8.0L * static_cast<Extended>(s_.count) + 16.0L) * u;
  }

  ClosedFormDegeneracy TestDegeneracy(const ClosedFormSums& s) {
    ClosedFormDegeneracy d;
    {
      const FaultFlagsKept kept;
      const std::uint32_t n = s_.count;
      for (std::uint32_t l = 0; l < n; ++l) {
        const Extended* const row = s_.inverse[l].get();
        Extended rowSum = 0.0L;
        Extended rowReturns = 0.0L;
        for (std::uint32_t c = 0; c < n; ++c) {
          rowSum += std::fabs(row[c]);
          rowReturns += std::fabs(s_.returns[c] * row[c]);
        }
        const Extended ml = std::fabs(s_.returns[l]);
        abs_.A += rowSum;
        abs_.B += ml * rowSum;
        abs_.C += ml * rowReturns;
      }
      d.bound = ErrorFactor() * (abs_.A * abs_.C + abs_.B * abs_.B);
    }
    // The weights' own denominator: a fault here is theirs, and stays raised.
    d.denominator = s.A * s.C - s.B2 * s.B2;
    return d;
  }

  // A bound beyond the range (not a number) cannot tell the returns apart either.
  static bool IsDegenerate(const ClosedFormDegeneracy& d) {
    return !(std::fabs(d.denominator) > d.bound);
  }

  // With D indistinguishable from 0 the target decides. Since A N(E) = (E A - B2)^2 + D for
  // the variance's numerator N(E) = E^2 A - 2 E B2 + C, the target is the common return when
  // N(E) as computed is within its own rounding bound (the same factor over the absolute
  // sums) plus the uncertainty D / A that D's bound leaves in it.
  bool TargetAtCommonReturn(const ClosedFormResult& r) const {
    const FaultFlagsKept kept;
    const ClosedFormSums& s = r.sums;
    const Extended E = target_;
    const Extended numerator = (E * E) * s.A - (E * 2) * s.B2 + s.C;
    const Extended numeratorBound =
        ErrorFactor() * ((E * E) * abs_.A + 2 * std::fabs(E) * abs_.B + abs_.C);
    return !(std::fabs(numerator) > numeratorBound + r.degeneracy.bound / std::fabs(s.A));
  }

  Extended CommonReturn(const ClosedFormSums& s) const {
    const Extended* const m = s_.returns;
    if (std::all_of(m, m + s_.count, [&](Extended x) { return x == m[0]; })) return m[0];
    const FaultFlagsKept kept;
    return s.B2 / s.A;
  }

  // The target cannot choose among portfolios: at the common return the answer is the
  // minimum-variance portfolio, weights V^-1 1 / A and variance 1 / A; elsewhere there is none.
  ClosedFormStatus SolveDegenerate(ClosedFormResult& r) {
    r.commonReturn = CommonReturn(r.sums);
    if (!TargetAtCommonReturn(r)) return ClosedFormStatus::DegenerateReturns;
    const Extended A = r.sums.A;
    for (std::uint32_t i = 0; i < s_.count; ++i) {
      if (StopRequested()) return ClosedFormStatus::Stopped;
      s_.weights[i] = s_.invOnes[i] / A;
    }
    if (Faulted()) return FailureStatus();
    return RiskOfVariance(1.0L / A, r.risk, ClosedFormStatus::MinimumVariance);
  }

  const ClosedFormStorage& s_;
  const Extended target_;
  const std::atomic<bool>& stop_;
  const ClosedFormOptions& options_;
  AbsoluteSums abs_;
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
