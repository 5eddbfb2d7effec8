/*
 * Computes E0 = m'x / 1'x, where V x = 1. Eliminate and SubstituteBack solve that system on a copy
 * of V in storage.covPrev, with x built in storage.weights. Example: V = diag(1, 4) and m = (0.1,
 * 0.2) give x = (1, 0.25), 1'x = 1.25 and m'x = 0.15, so E0 = 0.12.
 */
#include "cli/MinimumVarianceReturn.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "calc/FpuScope.h"

namespace kelvora {

namespace {

// Forward elimination of [V | 1] in `a` and `x`; false at a zero pivot.
bool Eliminate(std::uint32_t n, ExtendedRow* a, Extended* x) {
  for (std::uint32_t k = 0; k < n; ++k) {
    const Extended* const pivotRow = a[k].get();
    // Rows are never exchanged, so an exact zero on the diagonal ends the solve rather than being
    // pivoted away.
    if (pivotRow[k] == 0.0L) return false;
    for (std::uint32_t i = k + 1; i < n; ++i) {
      Extended* const row = a[i].get();
      const Extended factor = row[k] / pivotRow[k];
      // A zero factor leaves row i and x[i] unchanged, so the update is skipped.
      if (factor == 0.0L) continue;
      for (std::uint32_t j = k + 1; j < n; ++j) row[j] -= factor * pivotRow[j];
      x[i] -= factor * x[k];
    }
  }
  return true;
}

void SubstituteBack(std::uint32_t n, ExtendedRow* a, Extended* x) {
  // Counts k from n - 1 down to 0; the `k-- > 0` test stops before the unsigned index wraps.
  for (std::uint32_t k = n; k-- > 0;) {
    const Extended* const row = a[k].get();
    Extended sum = x[k];
    for (std::uint32_t j = k + 1; j < n; ++j) sum -= row[j] * x[j];
    x[k] = sum / row[k];
  }
}

}  // namespace

std::variant<Extended, ClosedFormStatus> MinimumVarianceReturn(const ClosedFormStorage& storage) {
  const std::uint32_t n = storage.count;
  const Extended* const m = storage.returns;
  // Equal returns make E0 their common value whatever V is, e.g. m = (0.1, 0.1) returns 0.1, so V
  // is not touched.
  if (std::all_of(m, m + n, [&](Extended r) { return r == m[0]; })) return m[0];
  const FpuScope fpu;
  ExtendedRow* const a = storage.covPrev;
  Extended* const x = storage.weights;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::copy(storage.cov[i].get(), storage.cov[i].get() + n, a[i].get());
    x[i] = 1.0L;
  }
  if (!Eliminate(n, a, x)) return ClosedFormStatus::ZeroPivot;
  SubstituteBack(n, a, x);
  Extended sumA = 0.0L;
  Extended sumB = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    sumA += x[i];
    sumB += m[i] * x[i];
  }
  const Extended ret = sumB / sumA;
  // Overflow is tested before the other failures so that it is reported as Overflow and not as
  // ZeroPivot.
  if (std::fetestexcept(FE_OVERFLOW) != 0) return ClosedFormStatus::Overflow;
  // A non-finite ratio, e.g. from 1'x = 0, is reported as ZeroPivot.
  if (Faulted() || !std::isfinite(ret)) return ClosedFormStatus::ZeroPivot;
  return ret;
}

}  // namespace kelvora
