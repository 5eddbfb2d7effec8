#include "calc/FastClosedForm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "calc/ClosedFormCheck.h"
#include "calc/ClosedFormRefinement.h"
#include "calc/DoubleCholesky.h"
#include "calc/FpuScope.h"

namespace kelvora {
namespace {

bool AllFinite(const Extended* values, std::uint32_t n) {
  return std::all_of(values, values + n, [](Extended x) { return std::isfinite(x); });
}

// Returns equal to within the rounding of reading them are the elimination's case (the
// minimum-variance portfolio or no answer), as it decides it.
bool ReturnsDiffer(const Extended* m, std::uint32_t n) {
  if (n == 0) return false;
  const auto [low, high] = std::minmax_element(m, m + n);
  const Extended u = std::numeric_limits<Extended>::epsilon() / 2;
  return *high - *low > 2 * u * std::max(std::fabs(*low), std::fabs(*high));
}

// The minimum-variance return (m'M 1) / (1'M 1), where the refinement puts its basis.
Extended MinimumVarianceShift(const Extended* m, const Extended* invOnes, std::uint32_t n) {
  Extended a = 0.0L;
  Extended b = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    a += invOnes[i];
    b += m[i] * invOnes[i];
  }
  return b / a;
}

// The risk from the accurate variance, rounded to double before its square root as the
// elimination's is. A variance within its rounding bound of zero is zero (V admits a riskless
// portfolio); one clearly below is no risk.
void SetRisk(const RefinementOutcome& outcome, ClosedFormResult& r) {
  const Extended q = outcome.accurateVariance;
  const Extended bound = outcome.residuals.varianceBound;
  r.status = ClosedFormStatus::Solved;
  if (q < -bound || std::isnan(q)) {
    r.status = ClosedFormStatus::NegativeVariance;
    r.risk = std::numeric_limits<Extended>::quiet_NaN();
    return;
  }
  r.riskless = q <= bound;
  r.risk = q <= 0.0L ? 0.0L : std::sqrt(static_cast<Extended>(static_cast<double>(q)));
}

// Solved when the factorisation may try; else the case the elimination must take.
FastClosedFormStatus Applicable(const ClosedFormStorage& s, Extended target) {
  const std::uint32_t n = s.count;
  if (!std::isfinite(target) || !AllFinite(s.returns, n)) return FastClosedFormStatus::NotFinite;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!AllFinite(s.cov[i].get(), n)) return FastClosedFormStatus::NotFinite;
  }
  if (!ReturnsDiffer(s.returns, n)) return FastClosedFormStatus::EqualReturns;
  if (!IsSymmetricCovariance(s)) return FastClosedFormStatus::Unsymmetric;
  return FastClosedFormStatus::Solved;
}

}  // namespace

FastClosedFormResult SolveFastClosedForm(const ClosedFormStorage& storage, Extended targetReturn,
                                         const std::atomic<bool>& stop) {
  FastClosedFormResult out;
  const std::uint32_t n = storage.count;
  const FpuScope fpu;
  std::vector<Extended> diagonal(n);
  for (std::uint32_t i = 0; i < n; ++i) diagonal[i] = storage.cov[i][i];
  out.status = Applicable(storage, targetReturn);
  if (out.status != FastClosedFormStatus::Solved) return out;
  out.status = FastClosedFormStatus::Stopped;
  const KeptCovariance v{n, diagonal.data(), storage.cov, storage.cov};
  DoubleCholesky factor(n);
  if (stop.load(std::memory_order_relaxed)) return out;
  if (!factor.Factor(v)) {
    // A cell beyond a double's reach once scaled shows as a factor that is not finite.
    out.status = FastClosedFormStatus::NotFactored;
    return out;
  }
  std::vector<Extended> ones(n, 1.0L);
  std::vector<Extended> invOnes(n);
  factor.Apply(ones.data(), invOnes.data());

  RefinementInput in;
  in.v = v;
  in.returns = storage.returns;
  in.target = targetReturn;
  in.invOnes = invOnes.data();
  in.preconditioner = &factor;
  in.accurateVariance = true;
  in.shift = MinimumVarianceShift(storage.returns, invOnes.data(), n);
  std::vector<Extended> weights(n);
  const RefinementOutcome outcome = RefineClosedForm(in, weights.data(), stop);
  out.steps = outcome.steps;
  out.backwardError = outcome.residuals.Worst();
  out.bound = CheckBound(n);
  if (outcome.stopped) return out;
  if (!outcome.met) {
    out.status = FastClosedFormStatus::NotConverged;
    return out;
  }
  out.status = FastClosedFormStatus::Solved;
  out.answer.weights = std::move(weights);
  out.answer.refinementSteps = outcome.steps;
  SetRisk(outcome, out.answer);
  return out;
}

}  // namespace kelvora
