#pragma once

// The bordered system K = [V -1 -p; 1' 0 0; p' 0 0] factored by Gaussian elimination with
// partial pivoting, K = P' L U: the refinement's second preconditioner, for the V whose
// elimination without pivoting gave no usable inverse (singular V, as identical securities
// make it, where K itself is well posed). Its n x n block lives in storage the solve no longer
// needs (the matrix the elimination reduced to the identity); the border in its own vectors.

#include <cstdint>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/ClosedFormCheck.h"
#include "platform/Extended.h"

namespace kelvora {

class BorderedLu {
 public:
  // Expects: `block` holds n rows of n writable values (overwritten). Allocates the border.
  BorderedLu(const KeptCovariance& v, const Extended* p, ExtendedRow* block);

  // False when K is singular to working precision: a pivot zero or (n + 2) u times the largest
  // or less (with V scaled to the border's size), or a value out of range.
  bool Factor();
  // x = K^-1 x in place, n + 2 values.
  void Solve(Extended* x) const;

 private:
  Extended& At(std::uint32_t r, std::uint32_t c);
  Extended At(std::uint32_t r, std::uint32_t c) const;

  std::uint32_t n_;
  std::uint32_t size_;
  Extended scale_ = 1.0L;  // V's factor, a power of two
  ExtendedRow* block_;
  // Rows n and n + 1 over the first n columns; columns n and n + 1 over all n + 2 rows.
  std::vector<Extended> borderRows_;
  std::vector<Extended> borderColumns_;
  std::vector<std::uint32_t> order_;  // the row of the factor at each position
};

}  // namespace kelvora
