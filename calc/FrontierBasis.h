#pragma once

// What one closed-form solve leaves behind for the whole unconstrained frontier: the sums
// A, B, C and the vectors V^-1 1 and V^-1 m. Every frontier portfolio is a combination of the
// two vectors, so the tangency portfolio and the portfolio at a target risk come from them
// without another inversion:
//   w(E) = V^-1 1 / A + (E - E0) A (V^-1 m - E0 V^-1 1) / D,   E0 = B / A,   D = AC - B^2.

#include <atomic>
#include <cstdint>
#include <vector>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

struct FrontierBasis {
  // Solved when the sums are valid (A > 0 and D >= 0 checked by the users); otherwise the
  // solve's status, which left no frontier (Stopped, ZeroPivot, Overflow).
  ClosedFormStatus status = ClosedFormStatus::Stopped;
  ClosedFormSums sums;
  // The returns are all equal (the closed form's own test): the frontier is one point.
  bool equalReturns = false;
  std::vector<Extended> invOnes;
  std::vector<Extended> invReturns;

  Extended D() const { return sums.A * sums.C - sums.B2 * sums.B2; }
  // A frontier exists: V^-1 1 sums to a positive number and D is not negative.
  bool Exists() const;
};

// Expects: the result of SolveClosedForm on `storage` (any target). Returns its basis, the
// vectors copied from the storage. Fails: std::bad_alloc.
FrontierBasis BasisOfSolve(const ClosedFormResult& result, const ClosedFormStorage& storage);

// Expects: n >= 1 returns and the n x n matrix V row-major. Solves the closed form once on
// storage of its own and returns the basis. Fails: std::bad_alloc.
FrontierBasis SolveFrontierBasis(std::uint32_t n, const std::vector<Extended>& returns,
                                 const std::vector<Extended>& cov, const std::atomic<bool>& stop);

}  // namespace kelvora
