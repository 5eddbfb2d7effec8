#include "calc/ClosedForm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/ClosedFormCheck.h"
#include "calc/ClosedFormRefinement.h"
#include "calc/CovarianceDiagnosis.h"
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
    diagonal_.resize(s_.count);
    residual_.resize(s_.count);
    size_.resize(s_.count);
    FpuScope fpu;
    const bool symmetric = KeepCovariance();
    if (!InvertCovariance() || !MultiplyByInverse() || !SumProducts(result.sums)) {
      result.status = FailureStatus();
      return result;
    }
    result.degeneracy = TestDegeneracy();
    // A*C - B2*B2: an overflow here would fault the weights at the same product.
    // volatile: computed for its fault alone, it must not be optimised away.
    const volatile Extended denominator =
        result.sums.A * result.sums.C - result.sums.B2 * result.sums.B2;
    static_cast<void>(denominator);
    if (Faulted()) {
      result.status = FailureStatus();
      return result;
    }
    if (IsDegenerate(result.degeneracy)) {
      result.status = SolveDegenerate(result);
    } else {
      result.status = SolveGeneral(result);
      if (symmetric && FiniteReturns() && Checkable(result.status)) {
        result.status = CheckAnswer(result);
      }
    }
    if (result.HasWeights()) result.weights.assign(s_.weights, s_.weights + s_.count);
    return result;
  }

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
    if (!ComputeWeights(r.sums)) {
      weightsFaulted_ = !StopRequested();
      return FailureStatus();
    }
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
  // Equal returns make A*C - B2*B2 zero, and the weights' formula a division of rounding by
  // rounding. Returns that differ by more than the rounding of reading them are not equal,
  // however close: their constraint is met by the general closed form, refined where the
  // cancellation in A*C - B2*B2 costs it its digits. So the test is on the returns
  // themselves, and scale-free: spread <= 2 u max |m|.
  static Extended UnitRounding() { return std::numeric_limits<Extended>::epsilon() / 2; }

  ClosedFormDegeneracy TestDegeneracy() const {
    const Extended* const m = s_.returns;
    const auto [low, high] = std::minmax_element(m, m + s_.count);
    ClosedFormDegeneracy d;
    if (s_.count == 0) return d;
    d.spread = *high - *low;
    d.bound = 2 * UnitRounding() * std::max(std::fabs(*low), std::fabs(*high));
    return d;
  }

  static bool IsDegenerate(const ClosedFormDegeneracy& d) { return !(d.spread > d.bound); }

  // The target is the common return when it lies among the returns, give or take the same
  // rounding.
  bool TargetAtCommonReturn(const ClosedFormResult& r) const {
    const Extended* const m = s_.returns;
    const auto [low, high] = std::minmax_element(m, m + s_.count);
    const Extended slack = r.degeneracy.bound + 2 * UnitRounding() * std::fabs(target_);
    return target_ >= *low - slack && target_ <= *high + slack;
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

  // ---- The check of the answer against its own equations ----------------------------------

  bool KeepCovariance() { return KeepSymmetricCovariance(s_, diagonal_.data()); }

  // A target or a return that is not a number has no equations to meet: the elimination's answer
  // (not a number itself) stands.
  bool FiniteReturns() const {
    return std::isfinite(target_) && std::all_of(s_.returns, s_.returns + s_.count,
                                                 [](Extended m) { return std::isfinite(m); });
  }

  KeptCovariance Kept() const { return {s_.count, diagonal_.data(), s_.inversePrev}; }

  bool Checkable(ClosedFormStatus status) const {
    return status == ClosedFormStatus::Solved || status == ClosedFormStatus::NegativeVariance ||
           (weightsFaulted_ &&
            (status == ClosedFormStatus::ZeroPivot || status == ClosedFormStatus::Overflow));
  }

  ClosedFormStatus CheckAnswer(ClosedFormResult& r) {
    const ClosedFormStatus eliminated = r.status;
    std::feclearexcept(FE_ALL_EXCEPT);
    r.miss.checked = true;
    r.miss.bound = CheckBound(s_.count);
    if (!weightsFaulted_) {
      const ClosedFormSums& s = r.sums;
      const Extended E = target_;
      const Extended D = s.A * s.C - s.B2 * s.B2;
      const Extended l1 = (s.C - E * s.B1) / D;
      const Extended l2 = (E * s.A - s.B2) / D;
      const AnswerResiduals a =
          EvaluateAnswer(Kept(), s_.returns, E, s_.weights, ConstraintBasis{s_.returns, 0.0L, 1.0L},
                         l1, l2, residual_.data(), size_.data());
      r.miss.sum = -a.sumResidual;
      r.miss.target = -a.returnResidual;
      r.miss.backwardError = a.Worst();
      std::feclearexcept(FE_ALL_EXCEPT);
      if (a.Worst() <= r.miss.bound) {
        if (eliminated == ClosedFormStatus::NegativeVariance)
          return RisklessOrNegative(r, a, eliminated);
        // The elimination's risk stands, bit for bit; only the note is added.
        r.riskless = a.variance <= a.varianceBound;
        return eliminated;
      }
    } else {
      r.miss.sum = r.miss.target = std::numeric_limits<Extended>::quiet_NaN();
      r.miss.backwardError = std::numeric_limits<Extended>::infinity();
    }
    return Refine(r, eliminated);
  }

  // A variance within the rounding bound of w'V w is zero: V is singular and these weights
  // are riskless (a negative one gives risk 0). One clearly below it keeps the elimination's
  // domain error.
  ClosedFormStatus RisklessOrNegative(ClosedFormResult& r, const AnswerResiduals& a,
                                      ClosedFormStatus answered) {
    const Extended q = a.variance;
    if (q < -a.varianceBound || std::isnan(q)) {
      r.risk = std::numeric_limits<Extended>::quiet_NaN();
      return ClosedFormStatus::NegativeVariance;
    }
    if (!(std::fabs(q) <= static_cast<Extended>(std::numeric_limits<double>::max()))) {
      return ClosedFormStatus::Overflow;
    }
    const ClosedFormStatus solved =
        answered == ClosedFormStatus::NegativeVariance ? ClosedFormStatus::Solved : answered;
    r.riskless = q <= a.varianceBound;
    r.risk = q <= 0.0L ? 0.0L : std::sqrt(static_cast<Extended>(static_cast<double>(q)));
    return solved;
  }

  ClosedFormStatus Refine(ClosedFormResult& r, ClosedFormStatus eliminated) {
    const FaultFlagsKept kept;
    RefinementInput in;
    in.v = Kept();
    in.returns = s_.returns;
    in.target = target_;
    in.inverse = s_.inverse;
    in.invOnes = s_.invOnes;
    in.shift = r.sums.B2 / r.sums.A;
    // The elimination has reduced V to the identity there: nothing else reads it any more.
    in.workspace = s_.cov;
    const RefinementOutcome outcome = RefineClosedForm(in, s_.weights, stop_);
    r.refinementSteps = outcome.steps;
    if (outcome.stopped || StopRequested()) return ClosedFormStatus::Stopped;
    if (!outcome.met) {
      r.risk = -1.0L;
      // The elimination's own fault says more than a refusal where it had one.
      if (weightsFaulted_) return eliminated;
      NameDependent(r);
      return ClosedFormStatus::NearlySingular;
    }
    r.refined = true;
    return RisklessOrNegative(r, outcome.residuals, ClosedFormStatus::Refined);
  }

  // The refusal names V's most nearly dependent securities, as the diagnosis finds them.
  // Above the size where the command leaves the eigenvalues out, so does the refusal.
  void NameDependent(ClosedFormResult& r) const {
    r.condition = std::numeric_limits<Extended>::quiet_NaN();
    if (s_.count > kNamedDependenceUpTo) return;
    DiagnosisInput input;
    input.count = s_.count;
    const KeptCovariance v = Kept();
    input.covValue = [v](std::uint32_t i, std::uint32_t j) {
      if (i == j) return v.diagonal[i];
      return i < j ? v.upper[i][j] : v.upper[j][i];
    };
    input.returns.assign(s_.returns, s_.returns + s_.count);
    input.covText = [](int, int) { return std::string(); };
    input.returnText = [](int) { return std::string(); };
    const DiagnosisResult found = CovarianceDiagnosis('.').Diagnose(input);
    for (const CovarianceFinding& f : found.findings) {
      if (f.kind == FindingKind::NearlySingular) {
        r.dependent = f.securities;
        r.condition = f.values[0];
        return;
      }
    }
  }

  const ClosedFormStorage& s_;
  const Extended target_;
  const std::atomic<bool>& stop_;
  const ClosedFormOptions& options_;
  std::vector<Extended> diagonal_, residual_, size_;
  bool weightsFaulted_ = false;
};

}  // namespace

ClosedFormBuffers::ClosedFormBuffers(std::uint32_t n, ClosedFormSpace space)
    : count_(n),
      cov_(std::make_unique<ExtendedRow[]>(n)),
      returns_(AllocateUnset<Extended>(n)),
      weights_(AllocateUnset<Extended>(n)),
      invReturns_(std::make_unique<Extended[]>(n)),
      invOnes_(std::make_unique<Extended[]>(n)) {
  for (std::uint32_t i = 0; i < n; ++i) cov_[i] = AllocateUnset<Extended>(n);
  if (space == ClosedFormSpace::Elimination) AddEliminationSpace();
}

void ClosedFormBuffers::AddEliminationSpace() {
  if (inverse_) return;
  const std::uint32_t n = count_;
  auto covPrev = std::make_unique<ExtendedRow[]>(n);
  auto inverse = std::make_unique<ExtendedRow[]>(n);
  auto inversePrev = std::make_unique<ExtendedRow[]>(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    covPrev[i] = AllocateUnset<Extended>(n);
    inversePrev[i] = AllocateUnset<Extended>(n);
    inverse[i] = std::make_unique<Extended[]>(n);
    inverse[i][i] = 1.0L;
  }
  covPrev_ = std::move(covPrev);
  inverse_ = std::move(inverse);
  inversePrev_ = std::move(inversePrev);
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
