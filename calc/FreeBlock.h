#pragma once

// The free securities of a critical line: the inverse S of their covariance block, kept up to
// date by bordering as securities join and leave (O(k^2) a step instead of a fresh O(k^3)
// factorisation), together with the products a = S s_F and b = S 1_F (s the slopes) and the
// covariance columns of the free securities gathered side by side, all updated alongside.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

class TFreeBlock {
 public:
  // Expects: `covariance` is n x n row-major and symmetric, `slopes` holds n values; both
  // outlive this object. Starts with no free security.
  TFreeBlock(std::uint32_t n, const std::vector<Extended>& covariance,
             const std::vector<Extended>& slopes);

  // Expects: security j (0 .. n-1) is not free. Appends j at position Size() and borders the
  // inverse with its row and column. Returns false, changing nothing, when the Schur
  // complement of j is not positive: the free block would not be positive definite.
  bool Add(std::uint32_t j);
  // Expects: position p < Size(). Removes the security there; the last free security moves
  // into position p.
  void Remove(std::uint32_t p);

  std::uint32_t Size() const { return static_cast<std::uint32_t>(free_.size()); }
  // The security at position p.
  std::uint32_t Security(std::uint32_t p) const { return free_[p]; }
  const std::vector<std::uint32_t>& Securities() const { return free_; }
  // Element (r, c) of the inverse, both positions below Size().
  Extended At(std::uint32_t r, std::uint32_t c) const { return r >= c ? Row(r)[c] : Row(c)[r]; }
  // S s_F and S 1_F: Size() values each, by position.
  const Extended* SlopeProduct() const { return a_.data(); }
  const Extended* OneProduct() const { return b_.data(); }
  // Sigma(j, F) for any security j: Size() values, by position.
  const Extended* CovRow(std::uint32_t j) const { return columns_.data() + j * n_; }

 private:
  Extended Cov(std::uint32_t i, std::uint32_t j) const { return (*cov_)[i * n_ + j]; }
  // Row r of the lower triangle of the inverse: r + 1 values.
  Extended* Row(std::uint32_t r) { return inverse_.data() + Offset(r); }
  const Extended* Row(std::uint32_t r) const { return inverse_.data() + Offset(r); }
  static std::size_t Offset(std::uint32_t r) { return static_cast<std::size_t>(r) * (r + 1) / 2; }
  void MoveLastInto(std::uint32_t p);

  std::uint32_t n_;
  const std::vector<Extended>* cov_;
  const std::vector<Extended>* slopes_;
  std::vector<std::uint32_t> free_;
  // The inverse is symmetric: only its lower triangle is kept, row after row, which halves
  // the memory the O(k^2) updates stream through (the walk is bound by that traffic).
  std::vector<Extended> inverse_;
  std::vector<Extended> a_;
  std::vector<Extended> b_;
  // n_ x Size(): row j holds Sigma(j, F), stored with row stride n_.
  std::vector<Extended> columns_;
  std::vector<Extended> scratch_;
};

}  // namespace kelvora
