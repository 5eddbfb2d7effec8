#pragma once

// The inverse of the covariance block of the free securities, kept up to date by bordering as
// securities join and leave the free set, so that a step costs O(k^2) instead of a fresh
// O(k^3) factorisation.

#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

class TFreeBlockInverse {
 public:
  // Expects: `covariance` is n x n row-major, symmetric, and outlives this object. Starts with
  // an empty free set.
  TFreeBlockInverse(std::uint32_t n, const std::vector<Extended>& covariance);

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
  Extended At(std::uint32_t r, std::uint32_t c) const { return inverse_[r * n_ + c]; }
  // Row r of the inverse: Size() values.
  const Extended* Row(std::uint32_t r) const { return inverse_.data() + r * n_; }

 private:
  Extended Cov(std::uint32_t i, std::uint32_t j) const { return (*cov_)[i * n_ + j]; }
  Extended* MutableRow(std::uint32_t r) { return inverse_.data() + r * n_; }

  std::uint32_t n_;
  const std::vector<Extended>* cov_;
  std::vector<std::uint32_t> free_;
  // Size() x Size() block stored with row stride n_.
  std::vector<Extended> inverse_;
  std::vector<Extended> scratch_;
  std::vector<Extended> column_;
};

}  // namespace kelvora
