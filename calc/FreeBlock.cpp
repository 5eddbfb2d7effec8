#include "calc/FreeBlock.h"

#include <algorithm>

#include "calc/DotProduct.h"

namespace kelvora {

TFreeBlock::TFreeBlock(std::uint32_t n, const std::vector<Extended>& covariance,
                       const std::vector<Extended>& slopes)
    : n_(n),
      cov_(&covariance),
      slopes_(&slopes),
      inverse_(Offset(n)),
      a_(n),
      b_(n),
      columns_(static_cast<std::size_t>(n) * n),
      scratch_(n) {
  free_.reserve(n);
}

// With the block A, its inverse S, the new column u and diagonal s: v = S u, d = s - u'v, and
// the bordered inverse is [[S + v v'/d, -v/d], [-v'/d, 1/d]]. Applied to (x_F, x_j) that gives
// S x_F + v (u'(S x_F) - x_j) / d and (x_j - u'(S x_F)) / d, which updates a and b in O(k).
bool TFreeBlock::Add(std::uint32_t j) {
  const std::uint32_t k = Size();
  const Extended* const u = CovRow(j);
  Extended* const v = scratch_.data();
  std::fill_n(v, k, 0.0L);
  // v = S u from the lower triangle: each stored element (r, c), c < r, serves row r and,
  // mirrored, row c, so the triangle is read once.
  for (std::uint32_t r = 0; r < k; ++r) {
    const Extended* const row = Row(r);
    const Extended ur = u[r];
    Extended even = 0.0L;
    Extended odd = 0.0L;
    std::uint32_t c = 0;
    for (; c + 2 <= r; c += 2) {
      even += row[c] * u[c];
      v[c] += row[c] * ur;
      odd += row[c + 1] * u[c + 1];
      v[c + 1] += row[c + 1] * ur;
    }
    for (; c < r; ++c) {
      even += row[c] * u[c];
      v[c] += row[c] * ur;
    }
    v[r] += (even + odd) + row[r] * ur;
  }
  const Extended d = Cov(j, j) - Dot(u, v, k);
  if (!(d > 0.0L)) return false;

  for (std::uint32_t r = 0; r < k; ++r) {
    Extended* const row = Row(r);
    const Extended vr = v[r] / d;
    for (std::uint32_t c = 0; c <= r; ++c) row[c] += vr * v[c];
  }
  Extended* const last = Row(k);
  for (std::uint32_t c = 0; c < k; ++c) last[c] = -v[c] / d;
  last[k] = 1.0L / d;

  const Extended ta = (Dot(u, a_.data(), k) - (*slopes_)[j]) / d;
  const Extended tb = (Dot(u, b_.data(), k) - 1.0L) / d;
  for (std::uint32_t r = 0; r < k; ++r) {
    a_[r] += v[r] * ta;
    b_[r] += v[r] * tb;
  }
  a_[k] = -ta;
  b_[k] = -tb;

  for (std::uint32_t i = 0; i < n_; ++i) columns_[i * n_ + k] = Cov(i, j);
  free_.push_back(j);
  return true;
}

// Removing position p from the inverse S of the block gives S - s s'/S(p,p) on the other
// positions, where s is column p of S; likewise S x drops to (S x) - s (S x)(p) / S(p,p).
void TFreeBlock::Remove(std::uint32_t p) {
  const std::uint32_t k = Size();
  Extended* const s = scratch_.data();
  for (std::uint32_t r = 0; r < k; ++r) s[r] = At(r, p);
  const Extended pivot = s[p];
  const Extended ap = a_[p] / pivot;
  const Extended bp = b_[p] / pivot;
  // Row and column p are left stale: MoveLastInto overwrites them, or they drop off the end.
  for (std::uint32_t r = 0; r < k; ++r) {
    Extended* const row = Row(r);
    const Extended sr = s[r] / pivot;
    for (std::uint32_t c = 0; c <= r; ++c) row[c] -= sr * s[c];
    if (r == p) continue;
    a_[r] -= s[r] * ap;
    b_[r] -= s[r] * bp;
  }
  MoveLastInto(p);
  free_.pop_back();
}

// The last position fills the hole left at p: its row and column of the inverse, its products
// and its covariance column.
void TFreeBlock::MoveLastInto(std::uint32_t p) {
  const std::uint32_t k = Size();
  const std::uint32_t last = k - 1;
  if (p == last) return;
  // Element (p, c) becomes (last, c); element (r, p) for p < r < last becomes (last, r).
  const Extended* const from = Row(last);
  std::copy_n(from, p, Row(p));
  Row(p)[p] = from[last];
  for (std::uint32_t r = p + 1; r < last; ++r) Row(r)[p] = from[r];
  a_[p] = a_[last];
  b_[p] = b_[last];
  for (std::uint32_t i = 0; i < n_; ++i) columns_[i * n_ + p] = columns_[i * n_ + last];
  free_[p] = free_[last];
}

}  // namespace kelvora
