#pragma once

// Whether an answer of the closed form meets its own equations: the weights sum to one, reach
// the target, and V w lies in the span of 1 and m (the first-order condition of the least
// variance). Measured as the componentwise backward error of each equation of the bordered
// system [V -1 -p; 1' 0 0; p' 0 0] (w, l1, l2) = (0, 1, e): the residual of an equation over
// the size of its terms. An answer whose every error is within CheckBound is the exact
// answer of a problem whose every number differs from the one given by no more than that
// relative amount (Oettli and Prager), and so cannot be told from a right answer.

#include <cstdint>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

// V as the check reads it once the elimination has overwritten the storage: its diagonal and
// its strict upper triangle (V symmetric); upper[i][j] for j > i.
struct KeptCovariance {
  std::uint32_t count = 0;
  const Extended* diagonal = nullptr;
  const ExtendedRow* upper = nullptr;
  // V whole, row by row, where the solve left it so (a factorisation's): the compensated residuals
  // run along rows, their sums held in registers. Null for the elimination's check.
  const ExtendedRow* rows = nullptr;
};

// Whether V in storage.cov is symmetric, cell for cell (+0 and -0 count as the same).
bool IsSymmetricCovariance(const ClosedFormStorage& s);

// Before the elimination: whether V is symmetric and, if so, V kept for the check. The strict
// upper triangle goes where the elimination never writes (inversePrev[i][j], j > i: a pivot
// row saves only its columns up to the pivot), the diagonal to `diagonal` (count values). An
// unsymmetric V keeps the elimination's answer as it is, unchecked, and nothing is written.
bool KeepSymmetricCovariance(const ClosedFormStorage& s, Extended* diagonal);

// The return constraint in a shifted and scaled basis, p = (m - shift) / scale, which is the
// same constraint (given the budget) and keeps the sums in range and free of cancellation.
// The elimination's own answer is checked in the basis p = m, shift 0, scale 1.
struct ConstraintBasis {
  const Extended* p = nullptr;
  Extended shift = 0.0L;
  Extended scale = 1.0L;
};

struct AnswerResiduals {
  // Backward errors: |1'w - 1| / (sum |w| + 1), |m'w - E| / (sum |m||w| + |E|), and the
  // largest |(V w - l1 - l2 p)_i| / ((|V||w|)_i + |l1| + |l2||p_i|).
  Extended sumMiss = 0.0L;
  Extended returnMiss = 0.0L;
  Extended stationarityMiss = 0.0L;
  // The residuals of the two constraints, 1 - 1'w and E - m'w.
  Extended sumResidual = 0.0L;
  Extended returnResidual = 0.0L;
  // w'V w, and how far it can move with V's numbers moved by CheckBound: a variance of either
  // sign within CheckBound * w'|V||w| cannot be told from zero.
  Extended variance = 0.0L;
  Extended varianceBound = 0.0L;

  Extended Worst() const;
};

// The largest backward error an answer may show and still count as meeting its equations:
// the rounding of a double, 2^-53 (the precision the problem's numbers are typed, stored and
// exchanged in), plus four times the rounding bound (n + 2) u of evaluating an equation in
// extended precision, u = 2^-64.
Extended CheckBound(std::uint32_t count);

// Evaluates the answer w with multipliers (l1, l2) in `basis`; writes the stationarity
// residual l1 + l2 p - V w into `residual` and |V||w| into `size` (count values each).
// Extended precision, (n + 2) u at most in each error it computes; a value
// beyond the range shows as a non-finite error, which no bound admits.
AnswerResiduals EvaluateAnswer(const KeptCovariance& v, const Extended* returns, Extended target,
                               const Extended* weights, const ConstraintBasis& basis, Extended l1,
                               Extended l2, Extended* residual, Extended* size);

// The residuals again, each summed with its rounding errors carried along (Dekker's products,
// Knuth's sums): l1 + l2 p - V w into `residual`, 1 - 1'w and E - m'w into the two others.
// Accurate to about u whatever the cancellation, which is what carries a refinement past
// the accuracy of its residuals. `low` is scratch of count values.
void CompensatedResiduals(const KeptCovariance& v, const Extended* returns, Extended target,
                          const Extended* weights, const ConstraintBasis& basis, Extended l1,
                          Extended l2, Extended* residual, Extended* low, Extended& sumResidual,
                          Extended& returnResidual);

}  // namespace kelvora
