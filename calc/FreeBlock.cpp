#include "calc/FreeBlock.h"

#include <algorithm>

#include "calc/DotProduct.h"

namespace kelvora {

TFreeBlock::TFreeBlock(std::uint32_t n, const std::vector<Extended>& covariance,
                       const std::vector<Extended>& slopes)
    : n_(n),
      cov_(&covariance),
      slopes_(&slopes),
      base_(Unwritten(static_cast<std::size_t>(n) * n)),
      sigma_(kDeferred),
      terms_(static_cast<std::size_t>(n) * kDeferred),
      a_(n),
      b_(n),
      columns_(Unwritten(static_cast<std::size_t>(n) * n)),
      scratch_(n),
      column_(n),
      splitColumn_(n) {
  free_.reserve(n);
}

// The pairs are plain aggregates of doubles, which raw storage holds without a constructor.
TFreeBlock::Storage TFreeBlock::Unwritten(std::size_t count) {
  return Storage(static_cast<TSplitExtended*>(::operator new[](count * sizeof(TSplitExtended))));
}

Extended TFreeBlock::At(std::uint32_t r, std::uint32_t c) const {
  Extended x = Join(Base(r)[c]);
  const TSplitExtended* const tr = Terms(r);
  const TSplitExtended* const tc = Terms(c);
  for (std::uint32_t i = 0; i < deferred_; ++i) x += sigma_[i] * Join(tr[i]) * Join(tc[i]);
  return x;
}

// With the block A, its inverse S, the new column u and diagonal s: v = S u, d = s - u'v, and
// the bordered inverse is [[S + v v'/d, -v/d], [-v'/d, 1/d]]. Applied to (x_F, x_j) that gives
// S x_F + v (u'(S x_F) - x_j) / d and (x_j - u'(S x_F)) / d, which updates a and b in O(k).
bool TFreeBlock::Add(std::uint32_t j) {
  const std::uint32_t k = Size();
  Extended* const u = column_.data();
  TSplitExtended* const splitU = splitColumn_.data();
  std::copy_n(CovRow(j), k, splitU);
  for (std::uint32_t c = 0; c < k; ++c) u[c] = Join(splitU[c]);

  // v = S0 u + sum sigma(i) v(i) (v(i)'u).
  Extended weights[kDeferred];
  for (std::uint32_t i = 0; i < deferred_; ++i) weights[i] = 0.0L;
  for (std::uint32_t c = 0; c < k; ++c) {
    const TSplitExtended* const t = Terms(c);
    for (std::uint32_t i = 0; i < deferred_; ++i) weights[i] += Join(t[i]) * u[c];
  }
  for (std::uint32_t i = 0; i < deferred_; ++i) weights[i] *= sigma_[i];
  Extended* const v = scratch_.data();
  for (std::uint32_t r = 0; r < k; ++r) {
    Extended x = Dot(Base(r), splitU, k);
    const TSplitExtended* const t = Terms(r);
    for (std::uint32_t i = 0; i < deferred_; ++i) x += weights[i] * Join(t[i]);
    v[r] = x;
  }
  const Extended d = Cov(j, j) - Dot(u, v, k);
  if (!(d > 0.0L)) return false;

  Defer(1.0L / d, v);
  // The new row and column, where no waiting term reaches.
  std::fill_n(Terms(k), kDeferred, TSplitExtended{});
  TSplitExtended* const last = Base(k);
  for (std::uint32_t c = 0; c < k; ++c) last[c] = Base(c)[k] = Split(-v[c] / d);
  last[k] = Split(1.0L / d);

  const Extended ta = (Dot(u, a_.data(), k) - (*slopes_)[j]) / d;
  const Extended tb = (Dot(u, b_.data(), k) - 1.0L) / d;
  for (std::uint32_t r = 0; r < k; ++r) {
    a_[r] += v[r] * ta;
    b_[r] += v[r] * tb;
  }
  a_[k] = -ta;
  b_[k] = -tb;

  for (std::uint32_t i = 0; i < n_; ++i) columns_[i * n_ + k] = Split(Cov(i, j));
  free_.push_back(j);
  return true;
}

// Removing position p from the inverse S of the block gives S - s s'/S(p,p) on the other
// positions, where s is column p of S; likewise S x drops to (S x) - s (S x)(p) / S(p,p).
void TFreeBlock::Remove(std::uint32_t p) {
  const std::uint32_t k = Size();
  Extended* const s = scratch_.data();
  for (std::uint32_t r = 0; r < k; ++r) s[r] = At(p, r);
  const Extended pivot = s[p];
  const Extended ap = a_[p] / pivot;
  const Extended bp = b_[p] / pivot;
  for (std::uint32_t r = 0; r < k; ++r) {
    a_[r] -= s[r] * ap;
    b_[r] -= s[r] * bp;
  }
  // Row and column p are left stale: MoveLastInto overwrites them, or they drop off the end.
  Defer(-1.0L / pivot, s);
  MoveLastInto(p);
  free_.pop_back();
}

void TFreeBlock::Defer(Extended sigma, const Extended* v) {
  if (deferred_ == kDeferred) Fold();
  const std::uint32_t k = Size();
  sigma_[deferred_] = sigma;
  for (std::uint32_t r = 0; r < k; ++r) Terms(r)[deferred_] = Split(v[r]);
  ++deferred_;
}

// S0 += sum sigma(i) v(i) v(i)', every element read and stored once.
void TFreeBlock::Fold() {
  const std::uint32_t k = Size();
  Extended scaled[kDeferred];
  for (std::uint32_t r = 0; r < k; ++r) {
    const TSplitExtended* const tr = Terms(r);
    for (std::uint32_t i = 0; i < deferred_; ++i) scaled[i] = sigma_[i] * Join(tr[i]);
    TSplitExtended* const row = Base(r);
    for (std::uint32_t c = 0; c < k; ++c) {
      const TSplitExtended* const tc = Terms(c);
      Extended even = 0.0L;
      Extended odd = 0.0L;
      std::uint32_t i = 0;
      for (; i + 2 <= deferred_; i += 2) {
        even += scaled[i] * Join(tc[i]);
        odd += scaled[i + 1] * Join(tc[i + 1]);
      }
      if (i < deferred_) even += scaled[i] * Join(tc[i]);
      row[c] = Split(Join(row[c]) + (even + odd));
    }
  }
  deferred_ = 0;
}

// The last position fills the hole left at p: its row and column of S0, its components of
// the waiting terms, its products and its covariance column.
void TFreeBlock::MoveLastInto(std::uint32_t p) {
  const std::uint32_t k = Size();
  const std::uint32_t last = k - 1;
  if (p == last) return;
  std::copy_n(Base(last), k, Base(p));
  for (std::uint32_t r = 0; r < k; ++r) Base(r)[p] = Base(r)[last];
  Base(p)[p] = Base(last)[last];
  std::copy_n(Terms(last), kDeferred, Terms(p));
  a_[p] = a_[last];
  b_[p] = b_[last];
  for (std::uint32_t i = 0; i < n_; ++i) columns_[i * n_ + p] = columns_[i * n_ + last];
  free_[p] = free_[last];
}

}  // namespace kelvora
