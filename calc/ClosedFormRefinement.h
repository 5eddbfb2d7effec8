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
// factored with partial pivoting and the refinement starts again with those factors. Any
// other approximate inverse of V (a factorisation in double precision) may stand in for the
// elimination's, through RefinementPreconditioner.

#include <atomic>
#include <cstdint>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/ClosedFormCheck.h"
#include "platform/Extended.h"

namespace kelvora {

// An approximate inverse M of V, applied to a vector: y = M x. It need only be accurate enough
// that each step of the refinement gains digits; the answer's accuracy comes from the residuals.
class RefinementPreconditioner {
 public:
  virtual ~RefinementPreconditioner() = default;
  // x and y hold count values each and do not overlap.
  virtual void Apply(const Extended* x, Extended* y) const = 0;
};

struct RefinementInput {
  KeptCovariance v;
  const Extended* returns = nullptr;
  Extended target = 0.0L;
  // The elimination's inverse and M 1 as phase 2 computed it; or, where `preconditioner` is
  // given, the inverse unused and M 1 computed with it.
  const ExtendedRow* inverse = nullptr;
  const RefinementPreconditioner* preconditioner = nullptr;
  const Extended* invOnes = nullptr;
  // The minimum-variance return as the sums give it (B2 / A); any finite value serves.
  Extended shift = 0.0L;
  // n rows of n values the refinement may overwrite; when given, a refinement that the
  // inverse cannot carry to the bound starts again with K factored (BorderedLu) there.
  ExtendedRow* workspace = nullptr;
  // Whether the outcome carries accurateVariance (one more compensated residual).
  bool accurateVariance = false;
};

struct RefinementOutcome {
  bool met = false;  // the answer meets its equations within CheckBound
  bool stopped = false;
  int steps = 0;
  AnswerResiduals residuals;  // of the answer written
  // With RefinementInput::accurateVariance, w'V w of the answer written, summed as
  // l1 1'w + l2 p'w - w'r with r = l1 1 + l2 p - V w carried with its rounding: both leading
  // terms are non-negative at the optimum in the centred basis, so it holds its digits where
  // the plain sum of w'V w cancels them away (a variance far below the size of V); else 0.
  Extended accurateVariance = 0.0L;
};

// Writes the best answer found into `weights` (count values). Allocates its scratch vectors
// (std::bad_alloc); leaves the floating-point status flags as they were on entry.
RefinementOutcome RefineClosedForm(const RefinementInput& in, Extended* weights,
                                   const std::atomic<bool>& stop);

}  // namespace kelvora
