#include "calc/FreeBlockInverse.h"

#include <algorithm>

namespace kelvora {

TFreeBlockInverse::TFreeBlockInverse(std::uint32_t n, const std::vector<Extended>& covariance)
    : n_(n), cov_(&covariance), inverse_(static_cast<std::size_t>(n) * n), scratch_(n), column_(n) {
  free_.reserve(n);
}

// With the block A, its inverse S, the new column u and diagonal s: v = S u, d = s - u'v, and
// the bordered inverse is [[S + v v'/d, -v/d], [-v'/d, 1/d]].
bool TFreeBlockInverse::Add(std::uint32_t j) {
  const std::uint32_t k = Size();
  Extended* const v = scratch_.data();
  Extended* const u = column_.data();
  for (std::uint32_t c = 0; c < k; ++c) u[c] = Cov(free_[c], j);
  Extended uv = 0.0L;
  for (std::uint32_t r = 0; r < k; ++r) {
    const Extended* const row = Row(r);
    Extended sum = 0.0L;
    for (std::uint32_t c = 0; c < k; ++c) sum += row[c] * u[c];
    v[r] = sum;
    uv += u[r] * sum;
  }
  const Extended d = Cov(j, j) - uv;
  if (!(d > 0.0L)) return false;

  for (std::uint32_t r = 0; r < k; ++r) {
    Extended* const row = MutableRow(r);
    const Extended vr = v[r] / d;
    for (std::uint32_t c = 0; c < k; ++c) row[c] += vr * v[c];
    row[k] = -vr;
  }
  Extended* const last = MutableRow(k);
  for (std::uint32_t c = 0; c < k; ++c) last[c] = -v[c] / d;
  last[k] = 1.0L / d;
  free_.push_back(j);
  return true;
}

// Removing position p from the inverse S of the block gives S - s s'/S(p,p) on the other
// positions, where s is column p of S.
void TFreeBlockInverse::Remove(std::uint32_t p) {
  const std::uint32_t k = Size();
  Extended* const s = scratch_.data();
  for (std::uint32_t r = 0; r < k; ++r) s[r] = At(r, p);
  const Extended pivot = s[p];
  for (std::uint32_t r = 0; r < k; ++r) {
    if (r == p) continue;
    Extended* const row = MutableRow(r);
    const Extended sr = s[r] / pivot;
    for (std::uint32_t c = 0; c < k; ++c) row[c] -= sr * s[c];
  }
  // The last position fills the hole: its row, then its column.
  const std::uint32_t last = k - 1;
  if (p != last) {
    std::copy_n(Row(last), k, MutableRow(p));
    for (std::uint32_t r = 0; r < k; ++r) MutableRow(r)[p] = At(r, last);
    free_[p] = free_[last];
  }
  free_.pop_back();
}

}  // namespace kelvora
