#pragma once

// The least-variance portfolio of a large problem without the elimination: V factored in
// double precision (DoubleCholesky), then the bordered system [V -1 -p; 1' 0 0; p' 0 0]
// refined in extended precision with that factor as its approximate inverse, until the
// answer meets its own equations (ClosedFormCheck) as the elimination's must. O(n^3 / 3)
// double operations where the elimination takes 2 n^3 extended ones; the answer is as exact
// as the refinement's residuals, not bit for bit the elimination's. Where it cannot serve, the
// status says why and the caller runs the elimination instead.

#include <atomic>
#include <cstdint>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

enum class FastClosedFormStatus {
  // `answer` holds the weights and the risk (its status Solved, or NegativeVariance).
  Solved,
  Stopped,
  // Cases whose answer or refusal only the elimination gives: V's cells (i, j) and (j, i)
  // differ; the returns are all equal (within the rounding of reading them); a return, the
  // target or a cell is not a finite number.
  Unsymmetric,
  EqualReturns,
  NotFinite,
  // V rounded to double is not positive definite, or too ill-conditioned for a double factor
  // (pivots whose squares lie more than 10^9 apart), or out of a double's reach once scaled.
  NotFactored,
  // The refinement did not carry the answer within CheckBound: V is too ill-conditioned for
  // a factor in double precision.
  NotConverged,
};

struct FastClosedFormResult {
  FastClosedFormStatus status = FastClosedFormStatus::Stopped;
  ClosedFormResult answer;
  int steps = 0;
  // The worst backward error of the best answer found, and the bound it had to meet
  // (CheckBound); both 0 when the refinement did not run.
  Extended backwardError = 0.0L;
  Extended bound = 0.0L;
};

// Expects: storage of a complete load, of which only count, cov and returns are read (none is
// written), so that the elimination may still run on it; `stop` only goes false -> true.
// Returns: the answer with Solved, else the reason there is none. Extended precision and
// rounding to nearest; the floating-point status is clear on return.
// Fails: std::bad_alloc for the factor (n x n doubles) or the refinement's vectors.
FastClosedFormResult SolveFastClosedForm(const ClosedFormStorage& storage, Extended targetReturn,
                                         const std::atomic<bool>& stop);

}  // namespace kelvora
