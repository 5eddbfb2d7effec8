#pragma once

// V factored as L L' in double precision by Eigen's blocked Cholesky: an approximate inverse
// for the refinement of a large problem, at a small share of the elimination's cost. V is
// scaled by a power of two so that its largest entry is of order one (extended values reach
// far beyond a double's range); a vector is scaled the same way on its way through.

#include <cstdint>
#include <memory>

#include "calc/ClosedFormCheck.h"
#include "calc/ClosedFormRefinement.h"
#include "platform/Extended.h"

namespace kelvora {

class DoubleCholesky final : public RefinementPreconditioner {
 public:
  // Allocates the factor, one n x n matrix of doubles. Throws std::bad_alloc.
  explicit DoubleCholesky(std::uint32_t count);
  ~DoubleCholesky() override;
  DoubleCholesky(const DoubleCholesky&) = delete;
  DoubleCholesky& operator=(const DoubleCholesky&) = delete;

  // Expects: V symmetric, given by its diagonal and upper triangle. Returns false when V,
  // rounded to double, is not positive definite, has pivots whose squares lie more than
  // 10^9 apart (V's condition number is at least that: refinement with a double factor then
  // gains too little a step to promise the elimination's accuracy), or has no finite scale.
  bool Factor(const KeptCovariance& v);

  // y = V^-1 x through the factor, computed in double; x and y hold count values each.
  void Apply(const Extended* x, Extended* y) const override;

 private:
  struct Factors;
  std::uint32_t count_;
  int scaleExponent_ = 0;  // V was multiplied by 2^-scaleExponent_
  std::unique_ptr<Factors> factors_;
};

}  // namespace kelvora
