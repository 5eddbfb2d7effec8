#pragma once

// Iterative refinement of an answer of the closed form that misses its own equations. The
// bordered system [V -1 -p; 1' 0 0; p' 0 0] (w, l1, l2) = (0, 1, e) is solved again and again
// for its residual, with the elimination's inverse M as the preconditioner: a correction is
// dw = M (r + dl1 1 + dl2 p), its multipliers from the 2 x 2 system S = [1 p]' M [1 p]. The
// return constraint is taken in the basis p = (m - c) / s, c the minimum-variance return
// B2 / A and s a power of two: the same constraint given the budget, but S then carries no
// cancellation (with m itself, det S = A C - B^2 loses every digit when the returns nearly
// agree) and no underflow (returns of order 1e-4000). The residuals are computed in extended
// precision; the steps go on while each at least halves the worst backward error. Where the
// inverse is no usable preconditioner (a singular V gives one of rounding alone), K is
// factored with partial pivoting and the refinement starts again with those factors.

#include <atomic>
#include <cstdint>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/ClosedFormCheck.h"
#include "platform/Extended.h"

namespace kelvora {

struct RefinementInput {
  KeptCovariance v;
  const Extended* returns = nullptr;
  Extended target = 0.0L;
  // The elimination's inverse and M 1 as phase 2 computed it.
  const ExtendedRow* inverse = nullptr;
  const Extended* invOnes = nullptr;
  // The minimum-variance return as the sums give it (B2 / A); any finite value serves.
  Extended shift = 0.0L;
  // n rows of n values the refinement may overwrite; when given, a refinement that the
  // inverse cannot carry to the bound starts again with K factored (BorderedLu) there.
  ExtendedRow* workspace = nullptr;
};

struct RefinementOutcome {
  bool met = false;  // the answer meets its equations within CheckBound
  bool stopped = false;
  int steps = 0;
  AnswerResiduals residuals;  // of the answer written
};

// Writes the best answer found into `weights` (count values). Allocates its scratch vectors
// (std::bad_alloc); leaves the floating-point status flags as they were on entry.
RefinementOutcome RefineClosedForm(const RefinementInput& in, Extended* weights,
                                   const std::atomic<bool>& stop);

}  // namespace kelvora
