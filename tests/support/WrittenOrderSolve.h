#pragma once

// The closed form in its written operation order, kept as plain as possible: full snapshots
// at every elimination step, the column loop outside the row loop, every column of the
// inverse updated. Tells where it faulted: the elimination step, or after the elimination.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/FpuScope.h"

namespace kelvora::testing {

using Row = std::vector<Extended>;
using Matrix = std::vector<Row>;

struct WrittenOrderResult {
  ClosedFormStatus status = ClosedFormStatus::ZeroPivot;
  // Elimination steps completed without a fault: the faulting step, or n.
  std::uint32_t stepsDone = 0;
  std::vector<Extended> weights;
  Extended risk = -1.0L;
};

// v[i][j] = V[i][j]; faults end the solve as the calculator's do.
inline WrittenOrderResult WrittenOrderSolve(Matrix cov, const Row& returns, Extended e) {
  FpuScope fpu;
  const auto n = static_cast<std::uint32_t>(returns.size());
  Matrix inverse(n, Row(n, 0.0L));
  for (std::uint32_t i = 0; i < n; ++i) inverse[i][i] = 1.0L;
  WrittenOrderResult result;
  for (std::uint32_t k = 0; k < n; ++k) {
    const Matrix covPrev = cov;
    const Matrix inversePrev = inverse;
    for (std::uint32_t j = 0; j < n; ++j) {
      const Extended p = covPrev[k][k];
      cov[k][j] = covPrev[k][j] / p;
      inverse[k][j] = inversePrev[k][j] / p;
      for (std::uint32_t l = 0; l < n; ++l) {
        if (l == k) continue;
        cov[l][j] = covPrev[l][j] - (covPrev[l][k] * covPrev[k][j]) / p;
        inverse[l][j] = inversePrev[l][j] - (covPrev[l][k] * inversePrev[k][j]) / p;
      }
    }
    if (Faulted()) {
      // An overflow may be followed by invalid operations on its infinity; a zero pivot never
      // overflows.
      result.status = std::fetestexcept(FE_OVERFLOW) != 0 ? ClosedFormStatus::Overflow
                                                          : ClosedFormStatus::ZeroPivot;
      return result;
    }
    result.stepsDone = k + 1;
  }
  Row invOnes(n, 0.0L);
  Row invReturns(n, 0.0L);
  for (std::uint32_t l = 0; l < n; ++l) {
    for (std::uint32_t c = 0; c < n; ++c) {
      invOnes[l] = invOnes[l] + inverse[l][c];
      invReturns[l] = invReturns[l] + returns[c] * inverse[l][c];
    }
  }
  Extended a = 0.0L, b1 = 0.0L, b2 = 0.0L, c = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    a = a + invOnes[i];
    b1 = b1 + invReturns[i];
    c = c + returns[i] * invReturns[i];
    b2 = b2 + returns[i] * invOnes[i];
  }
  Row weights;
  for (std::uint32_t i = 0; i < n; ++i) {
    weights.push_back(((c - e * b1) * invOnes[i] + (e * a - b2) * invReturns[i]) /
                      (a * c - b2 * b2));
  }
  const Extended q = ((e * e) * a - (e * 2) * b2 + c) / (a * c - b2 * b2);
  const volatile double variance = static_cast<double>(q);
  if (Faulted()) return result;
  result.weights = weights;
  if (variance < 0.0) {
    result.status = ClosedFormStatus::NegativeVariance;
    result.risk = std::numeric_limits<Extended>::quiet_NaN();
  } else {
    result.status = ClosedFormStatus::Solved;
    result.risk = std::sqrt(static_cast<Extended>(variance));
  }
  return result;
}

}  // namespace kelvora::testing
