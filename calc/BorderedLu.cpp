#include "calc/BorderedLu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelvora {

BorderedLu::BorderedLu(const KeptCovariance& v, const Extended* p, ExtendedRow* block)
    : n_(v.count),
      size_(v.count + 2),
      block_(block),
      borderRows_(2 * static_cast<std::size_t>(v.count)),
      borderColumns_(2 * static_cast<std::size_t>(v.count + 2)),
      order_(v.count + 2) {
  // V scaled by a power of two to entries of order 1, as the border's are: the pivots then
  // tell a singular K from a small V.
  Extended largest = 0.0L;
  for (std::uint32_t i = 0; i < n_; ++i) {
    largest = std::max(largest, std::fabs(v.diagonal[i]));
    for (std::uint32_t j = i + 1; j < n_; ++j)
      largest = std::max(largest, std::fabs(v.upper[i][j]));
  }
  int exponent = 0;
  if (largest > 0.0L && std::isfinite(largest)) std::frexp(largest, &exponent);
  scale_ = std::ldexp(1.0L, -exponent);
  for (std::uint32_t i = 0; i < n_; ++i) {
    block_[i][i] = v.diagonal[i] * scale_;
    for (std::uint32_t j = i + 1; j < n_; ++j) {
      block_[i][j] = block_[j][i] = v.upper[i][j] * scale_;
    }
    At(i, n_) = -1.0L;
    At(i, n_ + 1) = -p[i];
    At(n_, i) = 1.0L;
    At(n_ + 1, i) = p[i];
  }
  for (std::uint32_t r = n_; r < size_; ++r) At(r, n_) = At(r, n_ + 1) = 0.0L;
  for (std::uint32_t r = 0; r < size_; ++r) order_[r] = r;
}

Extended& BorderedLu::At(std::uint32_t r, std::uint32_t c) {
  if (c >= n_) return borderColumns_[(c - n_) * static_cast<std::size_t>(size_) + r];
  if (r >= n_) return borderRows_[(r - n_) * static_cast<std::size_t>(n_) + c];
  return block_[r][c];
}

Extended BorderedLu::At(std::uint32_t r, std::uint32_t c) const {
  return const_cast<BorderedLu*>(this)->At(r, c);
}

bool BorderedLu::Factor() {
  Extended largestPivot = 0.0L;
  Extended smallestPivot = std::numeric_limits<Extended>::infinity();
  for (std::uint32_t k = 0; k < size_; ++k) {
    std::uint32_t best = k;
    for (std::uint32_t i = k + 1; i < size_; ++i) {
      if (std::fabs(At(order_[i], k)) > std::fabs(At(order_[best], k))) best = i;
    }
    std::swap(order_[k], order_[best]);
    const std::uint32_t pr = order_[k];
    const Extended pivot = At(pr, k);
    if (!(pivot != 0.0L) || !std::isfinite(pivot)) return false;
    largestPivot = std::max(largestPivot, std::fabs(pivot));
    smallestPivot = std::min(smallestPivot, std::fabs(pivot));
    for (std::uint32_t i = k + 1; i < size_; ++i) {
      const std::uint32_t r = order_[i];
      const Extended l = At(r, k) / pivot;
      At(r, k) = l;
      if (l == 0.0L) continue;
      std::uint32_t j = k + 1;
      if (r < n_ && pr < n_) {
        // Both rows in the block: its part of the row runs straight through memory.
        Extended* const row = block_[r].get();
        const Extended* const pivotRow = block_[pr].get();
        for (; j < n_; ++j) row[j] -= l * pivotRow[j];
      }
      for (; j < size_; ++j) At(r, j) -= l * At(pr, j);
    }
  }
  // Pivots further apart than rounding can separate: K is singular to working precision, and
  // an answer would be one of many, its risk the rounding's.
  const Extended u = std::numeric_limits<Extended>::epsilon() / 2;
  return smallestPivot > static_cast<Extended>(size_) * u * largestPivot;
}

void BorderedLu::Solve(Extended* x) const {
  for (std::uint32_t i = 0; i < n_; ++i) x[i] *= scale_;
  std::vector<Extended> y(size_);
  for (std::uint32_t i = 0; i < size_; ++i) {
    Extended s = x[order_[i]];
    for (std::uint32_t j = 0; j < i; ++j) s -= At(order_[i], j) * y[j];
    y[i] = s;
  }
  for (std::uint32_t i = size_; i-- > 0;) {
    Extended s = y[i];
    for (std::uint32_t j = i + 1; j < size_; ++j) s -= At(order_[i], j) * x[j];
    x[i] = s / At(order_[i], i);
  }
  // The multipliers belong to the scaled V.
  x[n_] /= scale_;
  x[n_ + 1] /= scale_;
}

}  // namespace kelvora
