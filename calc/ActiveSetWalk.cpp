/*
 * Follows the piecewise-linear path of a t-parametrised portfolio problem from one change of which
 * securities and groups are held to the next. AddFree and RemoveFree keep S, the inverse of the
 * covariance block of the free securities, in step with the free set by rank-one bordering, and
 * update the product rows of S and each right-hand vector alongside. ComputeSegment turns S, the
 * products and the held rows into free weights alpha + t beta and row multipliers gamma0 + t
 * gamma1. NextEvent finds where that segment first breaks, and Apply changes the state there. The
 * caller must then call ComputeSegment again, because every state change leaves the segment and
 * the cached held multipliers stale.
 */
#include "calc/ActiveSetWalk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelvora {
namespace {

// Stands for an absent limit and, in NextEvent, for the time of an event that does not happen.
constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();
// A rate counts as a move only above this share of the magnitudes it was computed from: the
// walk's products carry the rounding of many updates, far above one ulp, far below this.
constexpr Extended kNoise = 0x1p-44L;
// A pivot of the held rows' system this small against its diagonal means dependent rows.
constexpr Extended kDependent = 0x1p-40L;

// With scale 1 the threshold is 2^-44, about 5.7e-14. With scale 0 any nonzero rate counts.
bool Significant(Extended rate, Extended scale) {
  return std::fabs(rate) > kNoise * scale;
}

}  // namespace

// Every security starts on the Free side but with position kNone and an empty S. FreeAll or
// AddFree must therefore build the free set before ComputeSegment can use it.
ActiveSetWalk::ActiveSetWalk(std::uint32_t n, const std::vector<Extended>& cov,
                             const std::vector<Extended>& returns,
                             const std::vector<std::vector<std::uint32_t>>& groups)
    : n_(n),
      groupCount_(static_cast<std::uint32_t>(groups.size())),
      cov_(cov),
      returns_(returns),
      member_(static_cast<std::size_t>(groups.size()) * n, 0),
      lower_(n, {-kInfinity, 0.0L}),
      upper_(n, {kInfinity, 0.0L}),
      groupLower_(groups.size(), {-kInfinity, 0.0L}),
      groupUpper_(groups.size(), {kInfinity, 0.0L}),
      side_(n, WalkSide::Free),
      groupSide_(groups.size(), WalkSide::Free),
      position_(n, kNone),
      inverse_(static_cast<std::size_t>(n) * n),
      freeColumns_(static_cast<std::size_t>(n) * n),
      heldValue_(n, 0.0L),
      heldRate_(n, 0.0L),
      productCount_(4 + groupCount_),
      alpha_(n),
      beta_(n),
      betaScale_(n),
      scratch_(3 * static_cast<std::size_t>(n)),
      multiplierValue_(n),
      multiplierRate_(n),
      multiplierScale_(n),
      rateBound_(n) {
  // There are productCount_ rows of n entries: returns, ones, one per group, then the held value
  // and the held rate. They are all zero because no security is free yet.
  products_.assign(static_cast<std::size_t>(productCount_) * n, 0.0L);
  for (std::uint32_t g = 0; g < groupCount_; ++g) {
    // A member listed twice in a group only sets the same flag again.
    for (const std::uint32_t j : groups[g]) member_[g * n_ + j] = 1;
  }
  free_.reserve(n);
}

// Maps a product row to its right-hand vector's entry j. With two groups, r = 2 and 3 are the
// group indicators, 4 is heldValue_ and 5 is heldRate_.
Extended ActiveSetWalk::RightHand(std::uint32_t r, std::uint32_t j) const {
  if (r == 0) return returns_[j];
  if (r == 1) return 1.0L;
  if (r < 2 + groupCount_) return member_[(r - 2) * n_ + j] != 0 ? 1.0L : 0.0L;
  return r == 2 + groupCount_ ? heldValue_[j] : heldRate_[j];
}

// For a free security this returns upper_. Callers read it only once the side is Lower or Upper.
MovingLimit ActiveSetWalk::HeldLimit(std::uint32_t j) const {
  return side_[j] == WalkSide::Lower ? lower_[j] : upper_[j];
}

MovingLimit ActiveSetWalk::GroupLimit(std::uint32_t g) const {
  return groupSide_[g] == WalkSide::Lower ? groupLower_[g] : groupUpper_[g];
}

// Securities are added in index order. On the first failure the ones already added stay free and
// the rest are not tried.
bool ActiveSetWalk::FreeAll() {
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (position_[j] == kNone && !AddFree(j)) return false;
  }
  return true;
}

void ActiveSetWalk::SetLimits(std::vector<MovingLimit> lower, std::vector<MovingLimit> upper,
                              std::vector<MovingLimit> groupLower,
                              std::vector<MovingLimit> groupUpper) {
  lower_ = std::move(lower);
  upper_ = std::move(upper);
  groupLower_ = std::move(groupLower);
  groupUpper_ = std::move(groupUpper);
  // Held weights are not recomputed here, so heldValue_ and heldRate_ stay as they were until
  // RebuildHeld. Clearing last_ lets the new limits produce any event at all.
  last_ = {};
  multipliersKnown_ = false;
}

// Costs O(n^2) for the held vectors plus O(k^2) for each of the two held product rows. Only the
// held rows of the products change; the returns, ones and group rows do not depend on the limits.
void ActiveSetWalk::RebuildHeld() {
  multipliersKnown_ = false;
  std::fill(heldValue_.begin(), heldValue_.end(), 0.0L);
  std::fill(heldRate_.begin(), heldRate_.end(), 0.0L);
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (side_[j] == WalkSide::Free) continue;
    const MovingLimit limit = HeldLimit(j);
    for (std::uint32_t i = 0; i < n_; ++i) {
      heldValue_[i] += limit.value * Cov(i, j);
      heldRate_[i] += limit.rate * Cov(i, j);
    }
  }
  const std::uint32_t k = FreeCount();
  for (std::uint32_t r = 2 + groupCount_; r < productCount_; ++r) {
    Extended* const product = Product(r);
    const std::vector<Extended>& held = r == 2 + groupCount_ ? heldValue_ : heldRate_;
    for (std::uint32_t p = 0; p < k; ++p) {
      Extended x = 0.0L;
      // held[free_[c]] takes the free part of the held vector in position order, matching S's rows
      // and columns.
      for (std::uint32_t c = 0; c < k; ++c) x += S(p, c) * held[free_[c]];
      product[p] = x;
    }
  }
}

// With the block's inverse S, the new column u and diagonal s: v = S u, d = s - u'v, and the
// bordered inverse is [[S + v v'/d, -v/d], [-v'/d, 1/d]]; a product S x moves to
// (S x + v t, -t) with t = (u'(S x) - x_j) / d.
bool ActiveSetWalk::AddFree(std::uint32_t j) {
  // The joining security takes position k, after the existing free block.
  const std::uint32_t k = FreeCount();
  Extended* const u = scratch_.data();
  Extended* const v = u + n_;
  const Extended* const column = FreeColumns(j);
  // u is Sigma(F, j) in position order, read from row j of freeColumns_.
  for (std::uint32_t c = 0; c < k; ++c) u[c] = column[c];
  Extended uv = 0.0L;
  for (std::uint32_t r = 0; r < k; ++r) {
    Extended x = 0.0L;
    for (std::uint32_t c = 0; c < k; ++c) x += S(r, c) * u[c];
    v[r] = x;
    uv += u[r] * x;
  }
  // d is the Schur complement of the enlarged block. It is positive in exact arithmetic for a
  // positive definite Sigma.
  const Extended d = Cov(j, j) - uv;
  // A nonpositive or NaN pivot is rejected before anything is modified, so a failed join leaves
  // the state unchanged.
  if (!(d > 0.0L)) return false;

  // While j was held, its weight sat in the held vectors and, through Sigma(F, j), in their
  // products. Once j is free its weight is solved for, so both must lose it before the bordering.
  // Each product loses limit times S Sigma(F, j), which is limit times v.
  if (side_[j] != WalkSide::Free) {
    // j's own held weight leaves the held-weight vectors first.
    const MovingLimit limit = HeldLimit(j);
    for (std::uint32_t i = 0; i < n_; ++i) {
      heldValue_[i] -= limit.value * Cov(i, j);
      heldRate_[i] -= limit.rate * Cov(i, j);
    }
    Extended* const value = Product(2 + groupCount_);
    Extended* const rate = Product(3 + groupCount_);
    for (std::uint32_t p = 0; p < k; ++p) {
      value[p] -= limit.value * v[p];
      rate[p] -= limit.rate * v[p];
    }
  }
  // Each product row gains its entry for the new position. RightHand reads heldValue_ and
  // heldRate_ after j's own weight has left them, so the held rows border consistently.
  for (std::uint32_t r = 0; r < productCount_; ++r) {
    Extended* const product = Product(r);
    Extended up = 0.0L;
    for (std::uint32_t c = 0; c < k; ++c) up += u[c] * product[c];
    const Extended t = (up - RightHand(r, j)) / d;
    for (std::uint32_t c = 0; c < k; ++c) product[c] += v[c] * t;
    product[k] = -t;
  }
  // The products above needed the old S through v, so S is enlarged only after them.
  for (std::uint32_t r = 0; r < k; ++r) {
    const Extended vr = v[r] / d;
    for (std::uint32_t c = 0; c < k; ++c) S(r, c) += vr * v[c];
    S(r, k) = S(k, r) = -vr;
  }
  S(k, k) = 1.0L / d;
  // Every row i gets Sigma(i, j) at position k, so Multiplier and later joins see the new free
  // column.
  for (std::uint32_t i = 0; i < n_; ++i) FreeColumns(i)[k] = Cov(i, j);
  free_.push_back(j);
  position_[j] = k;
  // The side is set last because HeldLimit above still needed the old side.
  side_[j] = WalkSide::Free;
  return true;
}

// Removing position p from S gives S - s s'/S(p, p) on the others, s its column p; a product
// drops to S x - s (S x)(p) / S(p, p). The held weight joins the held-weight vectors, whose
// products gain S' Sigma(F', j) times it, which is -s / S(p, p) times it.
void ActiveSetWalk::RemoveFree(std::uint32_t p, Extended heldValue, Extended heldRate) {
  // p is a position, not a security. heldValue and heldRate are the bound that the leaving
  // security is now held at.
  const std::uint32_t k = FreeCount();
  const std::uint32_t j = free_[p];
  Extended* const s = scratch_.data();
  for (std::uint32_t r = 0; r < k; ++r) s[r] = S(r, p);
  // The pivot is a diagonal entry of the inverse of a positive definite block, so it is positive
  // in exact arithmetic.
  const Extended pivot = s[p];
  for (std::uint32_t r = 0; r < productCount_; ++r) {
    Extended* const product = Product(r);
    Extended extra = 0.0L;
    if (r == 2 + groupCount_) extra = heldValue;
    if (r == 3 + groupCount_) extra = heldRate;
    // For the two held rows the drop and the gain from the new held weight share the factor s /
    // pivot, so both are applied in one pass.
    const Extended f = (product[p] + extra) / pivot;
    for (std::uint32_t c = 0; c < k; ++c) product[c] -= s[c] * f;
  }
  for (std::uint32_t r = 0; r < k; ++r) {
    const Extended sr = s[r] / pivot;
    for (std::uint32_t c = 0; c < k; ++c) S(r, c) -= sr * s[c];
  }
  // The held vectors cover all n securities, including j itself, so Multiplier can later read
  // heldValue_[j].
  for (std::uint32_t i = 0; i < n_; ++i) {
    heldValue_[i] += heldValue * Cov(i, j);
    heldRate_[i] += heldRate * Cov(i, j);
  }
  // The last position moves into p so positions stay contiguous. Example: free_ = [4, 7, 2] with p
  // = 0 becomes [2, 7], and position_[2] becomes 0. Entries left at position k - 1 are beyond
  // FreeCount and are not read.
  const std::uint32_t last = k - 1;
  if (p != last) {
    for (std::uint32_t c = 0; c < k; ++c) S(p, c) = S(last, c);
    for (std::uint32_t r = 0; r < k; ++r) S(r, p) = S(r, last);
    S(p, p) = S(last, last);
    for (std::uint32_t r = 0; r < productCount_; ++r) Product(r)[p] = Product(r)[last];
    for (std::uint32_t i = 0; i < n_; ++i) FreeColumns(i)[p] = FreeColumns(i)[last];
    free_[p] = free_[last];
    position_[free_[p]] = p;
  }
  free_.pop_back();
  position_[j] = kNone;
}

// With the held rows A (the budget and the held groups) restricted to the free securities,
// P(t) = S A_t' and the held weights' covariances h = h0 + t h1:
//   w_F = t sign S mu_F - S h_F + sum gamma_t P(t),
// where gamma solves (A S A') gamma = rhs - A_held w_held + A S h_F - t sign A S mu_F.
bool ActiveSetWalk::ComputeSegment() {
  // alpha, beta and the gammas are about to change, so any cached held multipliers no longer match
  // them.
  multipliersKnown_ = false;
  const std::uint32_t k = FreeCount();
  // The budget row, marked -1, always comes first. The held groups follow in index order, which is
  // why NextEvent and KeepsSign start at row 1 when they look for groups.
  rows_.assign(1, -1);
  for (std::uint32_t g = 0; g < groupCount_; ++g) {
    if (groupSide_[g] != WalkSide::Free) rows_.push_back(static_cast<std::int32_t>(g));
  }
  const auto m = static_cast<std::uint32_t>(rows_.size());
  // The budget row's indicator is all ones, so its product with S is Product(1). Group g's product
  // is Product(2 + g).
  const auto rowProduct = [&](std::uint32_t t) {
    return rows_[t] < 0 ? Product(1) : Product(2 + static_cast<std::uint32_t>(rows_[t]));
  };
  const Extended* const mu = Product(0);
  const Extended* const hv = Product(2 + groupCount_);
  const Extended* const hr = Product(3 + groupCount_);

  // matrix is A S A' on the free securities: entry (t, c) sums rowProduct(c) over the free members
  // of row t, which makes it symmetric.
  std::vector<Extended> matrix(static_cast<std::size_t>(m) * m, 0.0L);
  std::vector<Extended> rhs0(m, 0.0L), rhs1(m, 0.0L), scale1(m, 0.0L);
  for (std::uint32_t t = 0; t < m; ++t) {
    // The budget row's target is 1 with rate 0. A held group's target is its held limit.
    Extended value = 1.0L;
    Extended rate = 0.0L;
    if (rows_[t] >= 0) {
      const MovingLimit limit = GroupLimit(static_cast<std::uint32_t>(rows_[t]));
      value = limit.value;
      rate = limit.rate;
    }
    // scale1 collects the magnitudes that enter each rate, so that gammaScale_ can bound the
    // rounding they carry into gamma1.
    scale1[t] = std::fabs(rate);
    for (std::uint32_t j = 0; j < n_; ++j) {
      if (side_[j] == WalkSide::Free || !InRow(rows_[t], j)) continue;
      const MovingLimit held = HeldLimit(j);
      value -= held.value;
      rate -= held.rate;
      scale1[t] += std::fabs(held.rate);
    }
    for (std::uint32_t p = 0; p < k; ++p) {
      if (!InRow(rows_[t], free_[p])) continue;
      value += hv[p];
      rate += hr[p] - sign_ * mu[p];
      scale1[t] += std::fabs(hr[p]) + std::fabs(sign_ * mu[p]);
      for (std::uint32_t c = 0; c < m; ++c) matrix[t * m + c] += rowProduct(c)[p];
    }
    rhs0[t] = value;
    rhs1[t] = rate;
  }
  // Cholesky of the small symmetric system, and its inverse for the multipliers' scales.
  std::vector<Extended> factor = matrix;
  // With no free securities the budget row's diagonal is 0, so the first pivot fails and the
  // method returns false. Two held groups with the same free members also give a second pivot near
  // zero. On such a return rows_ is already replaced, but the gammas, alpha and beta are not.
  for (std::uint32_t c = 0; c < m; ++c) {
    Extended pivot = factor[c * m + c];
    for (std::uint32_t i = 0; i < c; ++i) pivot -= factor[c * m + i] * factor[c * m + i];
    if (!(pivot > kDependent * std::fabs(matrix[c * m + c]))) return false;
    const Extended root = std::sqrt(pivot);
    factor[c * m + c] = root;
    for (std::uint32_t r = c + 1; r < m; ++r) {
      Extended x = factor[r * m + c];
      for (std::uint32_t i = 0; i < c; ++i) x -= factor[r * m + i] * factor[c * m + i];
      factor[r * m + c] = x / root;
    }
  }
  // Takes x by value and solves L L' x = rhs by forward and back substitution.
  const auto solve = [&](std::vector<Extended> x) {
    for (std::uint32_t r = 0; r < m; ++r) {
      for (std::uint32_t i = 0; i < r; ++i) x[r] -= factor[r * m + i] * x[i];
      x[r] /= factor[r * m + r];
    }
    for (std::uint32_t r = m; r-- > 0;) {
      for (std::uint32_t i = r + 1; i < m; ++i) x[r] -= factor[i * m + r] * x[i];
      x[r] /= factor[r * m + r];
    }
    return x;
  };
  gamma0_ = solve(rhs0);
  gamma1_ = solve(rhs1);
  // |M^-1| |terms| bounds the rounding of gamma1 well enough to tell a move from noise.
  gammaScale_.assign(m, 0.0L);
  // Builds M^-1 one column at a time from unit vectors, at O(m^3) cost. gammaScale_[r] is the sum
  // over c of |M^-1(r, c)| times scale1[c].
  for (std::uint32_t c = 0; c < m; ++c) {
    std::vector<Extended> unit(m, 0.0L);
    unit[c] = 1.0L;
    const std::vector<Extended> column = solve(unit);
    for (std::uint32_t r = 0; r < m; ++r) gammaScale_[r] += std::fabs(column[r]) * scale1[c];
  }
  // alpha is -S h0 plus the gamma0 combination of the row products, and beta is sign S mu - S h1
  // plus the gamma1 combination, as in the formula above. scale adds each term's magnitude
  // together with the gammas' own rounding bounds.
  for (std::uint32_t p = 0; p < k; ++p) {
    Extended a = -hv[p];
    Extended b = sign_ * mu[p] - hr[p];
    Extended scale = std::fabs(sign_ * mu[p]) + std::fabs(hr[p]);
    for (std::uint32_t t = 0; t < m; ++t) {
      const Extended pt = rowProduct(t)[p];
      a += gamma0_[t] * pt;
      b += gamma1_[t] * pt;
      scale += std::fabs(gamma1_[t] * pt) + gammaScale_[t] * std::fabs(pt);
    }
    alpha_[p] = a;
    beta_[p] = b;
    betaScale_[p] = scale;
  }
  return true;
}

// Row j of freeColumns_ gives Sigma(j, F) for the free weights, and heldValue_ and heldRate_ give
// the held part of (Sigma w)(j). rateBound_ must already match this segment's beta.
void ActiveSetWalk::Multiplier(std::uint32_t j, Extended& c, Extended& d, Extended& scale) const {
  const std::uint32_t k = FreeCount();
  const Extended* const row = FreeColumns(j);
  c = heldValue_[j];
  d = heldRate_[j] - sign_ * returns_[j];
  scale = std::fabs(heldRate_[j]) + std::fabs(sign_ * returns_[j]);
  for (std::uint32_t p = 0; p < k; ++p) {
    const Extended sigma = row[p];
    c += sigma * alpha_[p];
    d += sigma * beta_[p];
    scale += std::fabs(sigma) * rateBound_[p];
  }
  // The budget row contains every security, so its gamma is always subtracted.
  for (std::size_t t = 0; t < rows_.size(); ++t) {
    if (!InRow(rows_[t], j)) continue;
    c -= gamma0_[t];
    d -= gamma1_[t];
    scale += std::fabs(gamma1_[t]) + gammaScale_[t];
  }
}

// rateBound_ is mutable so the const queries can refresh it.
void ActiveSetWalk::RateBounds() const {
  for (std::uint32_t p = 0; p < FreeCount(); ++p) {
    rateBound_[p] = std::fabs(beta_[p]) + betaScale_[p];
  }
}

// Only held securities get entries. Entries of free securities keep whatever an earlier segment
// left in them.
void ActiveSetWalk::HeldMultipliers() const {
  if (multipliersKnown_) return;
  RateBounds();
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (side_[j] != WalkSide::Free) {
      Multiplier(j, multiplierValue_[j], multiplierRate_[j], multiplierScale_[j]);
    }
  }
  multipliersKnown_ = true;
}

// Free members contribute their segment line through position_, and held members contribute their
// limit. scale bounds the rounding of rate.
void ActiveSetWalk::GroupSum(std::uint32_t g, Extended& value, Extended& rate,
                             Extended& scale) const {
  value = 0.0L;
  rate = 0.0L;
  scale = 0.0L;
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (member_[g * n_ + j] == 0) continue;
    if (side_[j] == WalkSide::Free) {
      const std::uint32_t p = position_[j];
      value += alpha_[p];
      rate += beta_[p];
      scale += std::fabs(beta_[p]) + betaScale_[p];
    } else {
      const MovingLimit held = HeldLimit(j);
      value += held.value;
      rate += held.rate;
      scale += std::fabs(held.rate);
    }
  }
}

// The returned t is absolute. A gap that is already closed, with -distance / rate below t, is
// clamped to t and so becomes an immediate event.
WalkEvent ActiveSetWalk::NextEvent(Extended t) const {
  WalkEvent best;
  best.t = kInfinity;
  const auto consider = [&](WalkEvent::Kind kind, std::uint32_t index, WalkSide side,
                            Extended distance, Extended rate) {
    // distance + t' rate reaches zero at t' = -distance / rate (rate < 0).
    const Extended at = std::max(-distance / rate, t);
    // The reverse of the last event may not follow it at the very same t.
    const bool reverse =
        at == t && last_.index == index &&
        ((kind == WalkEvent::Kind::SecurityFrees && last_.kind == WalkEvent::Kind::SecurityBinds) ||
         (kind == WalkEvent::Kind::SecurityBinds && last_.kind == WalkEvent::Kind::SecurityFrees) ||
         (kind == WalkEvent::Kind::GroupFrees && last_.kind == WalkEvent::Kind::GroupBinds) ||
         (kind == WalkEvent::Kind::GroupBinds && last_.kind == WalkEvent::Kind::GroupFrees));
    if (reverse) return;
    // Only a strictly earlier time replaces the best, so ties go to the first one considered. The
    // order is free-security bounds (lower before upper), then held securities, then held groups,
    // then inactive groups.
    if (at < best.t) best = {kind, index, side, at};
  };
  const std::uint32_t k = FreeCount();
  for (std::uint32_t p = 0; p < k; ++p) {
    const std::uint32_t j = free_[p];
    const MovingLimit low = lower_[j];
    if (low.value > -kInfinity) {
      // The gap to the lower bound is (alpha - low.value) + t (beta - low.rate). Example: alpha
      // 0.3, bound 0.1, beta -0.2 and low.rate 0 give rate -0.2 and an event at t = 1.
      const Extended rate = beta_[p] - low.rate;
      // Only a closing gap (rate < 0) can bind. A rate within rounding noise counts as no motion.
      if (rate < 0.0L && Significant(rate, betaScale_[p] + std::fabs(low.rate))) {
        consider(WalkEvent::Kind::SecurityBinds, j, WalkSide::Lower, alpha_[p] - low.value, rate);
      }
    }
    const MovingLimit high = upper_[j];
    if (high.value < kInfinity) {
      const Extended rate = high.rate - beta_[p];
      if (rate < 0.0L && Significant(rate, betaScale_[p] + std::fabs(high.rate))) {
        consider(WalkEvent::Kind::SecurityBinds, j, WalkSide::Upper, high.value - alpha_[p], rate);
      }
    }
  }
  // Fills the multiplier cache once for this segment; VarianceAt reuses it.
  HeldMultipliers();
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (side_[j] == WalkSide::Free) continue;
    const Extended c = multiplierValue_[j];
    const Extended d = multiplierRate_[j];
    if (!Significant(d, multiplierScale_[j])) continue;
    // At a lower bound the multiplier stays >= 0, at an upper one <= 0.
    if (side_[j] == WalkSide::Lower && d < 0.0L) {
      consider(WalkEvent::Kind::SecurityFrees, j, WalkSide::Free, c, d);
    } else if (side_[j] == WalkSide::Upper && d > 0.0L) {
      consider(WalkEvent::Kind::SecurityFrees, j, WalkSide::Free, -c, -d);
    }
  }
  // Row 0 is the budget, which is never released.
  for (std::size_t r = 1; r < rows_.size(); ++r) {
    const auto g = static_cast<std::uint32_t>(rows_[r]);
    const Extended c = gamma0_[r];
    const Extended d = gamma1_[r];
    if (!Significant(d, gammaScale_[r])) continue;
    if (groupSide_[g] == WalkSide::Lower && d < 0.0L) {
      consider(WalkEvent::Kind::GroupFrees, g, WalkSide::Free, c, d);
    } else if (groupSide_[g] == WalkSide::Upper && d > 0.0L) {
      consider(WalkEvent::Kind::GroupFrees, g, WalkSide::Free, -c, -d);
    }
  }
  // Only inactive groups can bind. Their summed weight is compared with both of their limits.
  for (std::uint32_t g = 0; g < groupCount_; ++g) {
    if (groupSide_[g] != WalkSide::Free) continue;
    Extended value = 0.0L;
    Extended rate = 0.0L;
    Extended scale = 0.0L;
    GroupSum(g, value, rate, scale);
    const MovingLimit low = groupLower_[g];
    if (low.value > -kInfinity) {
      const Extended r = rate - low.rate;
      if (r < 0.0L && Significant(r, scale + std::fabs(low.rate))) {
        consider(WalkEvent::Kind::GroupBinds, g, WalkSide::Lower, value - low.value, r);
      }
    }
    const MovingLimit high = groupUpper_[g];
    if (high.value < kInfinity) {
      const Extended r = high.rate - rate;
      if (r < 0.0L && Significant(r, scale + std::fabs(high.rate))) {
        consider(WalkEvent::Kind::GroupBinds, g, WalkSide::Upper, high.value - value, r);
      }
    }
  }
  // No candidate was found, so the walk has no further event.
  if (best.t == kInfinity) best.kind = WalkEvent::Kind::None;
  return best;
}

// last_ is recorded even when the change fails.
bool ActiveSetWalk::Apply(const WalkEvent& event) {
  last_ = event;
  multipliersKnown_ = false;
  switch (event.kind) {
    // The side is set before HeldLimit so that the bound just met is the weight moved into the
    // held vectors.
    case WalkEvent::Kind::SecurityBinds: {
      side_[event.index] = event.side;
      const MovingLimit limit = HeldLimit(event.index);
      RemoveFree(position_[event.index], limit.value, limit.rate);
      return true;
    }
    case WalkEvent::Kind::SecurityFrees:
      // When this fails, AddFree has changed nothing, but last_ is already this event.
      return AddFree(event.index);
    case WalkEvent::Kind::GroupBinds:
      // A group's change only affects rows_, which the next ComputeSegment rebuilds.
      groupSide_[event.index] = event.side;
      return true;
    case WalkEvent::Kind::GroupFrees:
      groupSide_[event.index] = WalkSide::Free;
      return true;
    case WalkEvent::Kind::None:
      break;
  }
  return true;
}

bool ActiveSetWalk::ReleaseForEvent(const WalkEvent& event) {
  // Candidates are tried in Held()'s sorted order, and the first one that passes every check wins.
  for (const LimitRef& held : Held()) {
    const bool security =
        held.kind == LimitKind::SecurityLower || held.kind == LimitKind::SecurityUpper;
    // The event's own limit is skipped: the same index and the same kind, security or group.
    const bool own =
        held.index == event.index && security == (event.kind == WalkEvent::Kind::SecurityBinds);
    if (own) continue;
    WalkEvent release;
    release.kind = security ? WalkEvent::Kind::SecurityFrees : WalkEvent::Kind::GroupFrees;
    release.index = held.index;
    release.side = held.kind == LimitKind::SecurityLower || held.kind == LimitKind::GroupLower
                       ? WalkSide::Lower
                       : WalkSide::Upper;
    release.t = event.t;
    // Trials run on a full copy, so this object changes only when a release succeeds. Each trial
    // costs an O(n^2) copy.
    ActiveSetWalk trial = *this;
    if (!trial.Apply(release) || !trial.ComputeSegment()) continue;
    if (!trial.MovesInwards(release) || !trial.KeepsSign(event)) continue;
    // Apply recorded the release, but NextEvent's guard is meant to cover the event, so last_ is
    // set back to it.
    trial.last_ = event;
    *this = std::move(trial);
    return true;
  }
  return false;
}

// The released weight, or group sum, must not move back across the limit it left. For an upper
// limit the rate is negated so that inwards means nonnegative. Rates within noise are accepted.
bool ActiveSetWalk::MovesInwards(const WalkEvent& released) const {
  Extended rate = 0.0L;
  Extended scale = 0.0L;
  if (released.kind == WalkEvent::Kind::SecurityFrees) {
    const std::uint32_t p = position_[released.index];
    const MovingLimit limit =
        released.side == WalkSide::Lower ? lower_[released.index] : upper_[released.index];
    rate = beta_[p] - limit.rate;
    scale = betaScale_[p] + std::fabs(limit.rate);
  } else {
    Extended value = 0.0L;
    GroupSum(released.index, value, rate, scale);
    const MovingLimit limit = released.side == WalkSide::Lower ? groupLower_[released.index]
                                                               : groupUpper_[released.index];
    rate -= limit.rate;
    scale += std::fabs(limit.rate);
  }
  if (released.side == WalkSide::Upper) rate = -rate;
  return rate >= 0.0L || !Significant(rate, scale);
}

bool ActiveSetWalk::KeepsSign(const WalkEvent& event) const {
  Extended d = 0.0L;
  Extended scale = 0.0L;
  // Multiplier needs rateBound_ for this segment, and ComputeSegment does not fill it.
  if (event.kind == WalkEvent::Kind::SecurityBinds) {
    Extended c = 0.0L;
    RateBounds();
    Multiplier(event.index, c, d, scale);
  } else {
    // When no held row matches the event's group, d stays 0 and the check passes.
    for (std::size_t r = 1; r < rows_.size(); ++r) {
      if (rows_[r] == static_cast<std::int32_t>(event.index)) {
        d = gamma1_[r];
        scale = gammaScale_[r];
      }
    }
  }
  // A lower-side multiplier must stay at or above zero, and an upper-side one at or below; the
  // negation reduces both to the first case.
  if (event.side == WalkSide::Upper) d = -d;
  return d >= 0.0L || !Significant(d, scale);
}

std::vector<Extended> ActiveSetWalk::WeightsAt(Extended t) const {
  std::vector<Extended> weights(n_);
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (side_[j] == WalkSide::Free) {
      const std::uint32_t p = position_[j];
      weights[j] = t == 0.0L ? alpha_[p] : alpha_[p] + t * beta_[p];
    } else {
      const MovingLimit limit = HeldLimit(j);
      // With rate 0 the bound's value is returned even when t is infinite, where t times 0 would
      // be NaN.
      weights[j] = limit.rate == 0.0L ? limit.value : limit.value + t * limit.rate;
    }
  }
  return weights;
}

std::vector<Extended> ActiveSetWalk::Direction() const {
  std::vector<Extended> direction(n_, 0.0L);
  for (std::uint32_t j = 0; j < n_; ++j) {
    // Held securities move at their limit's rate.
    direction[j] = side_[j] == WalkSide::Free ? beta_[position_[j]] : HeldLimit(j).rate;
  }
  return direction;
}

bool ActiveSetWalk::Moving() const {
  const std::uint32_t k = FreeCount();
  for (std::uint32_t p = 0; p < k; ++p) {
    // Stops at the first free weight whose rate stands out from its rounding scale.
    if (Significant(beta_[p], betaScale_[p])) return true;
  }
  return false;
}

// w'Sigma w = sum w(i) (Sigma w)(i), and (Sigma w)(i) = t sign mu(i) + (A' gamma)(i) plus, for a
// held security, its multiplier: t sign mu'w + gamma'(A w) + sum over held of multiplier x w.
Extended ActiveSetWalk::VarianceAt(Extended t) const {
  const std::vector<Extended> weights = WeightsAt(t);
  Extended variance = 0.0L;
  for (std::uint32_t j = 0; j < n_; ++j) variance += t * sign_ * returns_[j] * weights[j];
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    Extended rowSum = 0.0L;
    for (std::uint32_t j = 0; j < n_; ++j) {
      if (InRow(rows_[r], j)) rowSum += weights[j];
    }
    variance += (gamma0_[r] + t * gamma1_[r]) * rowSum;
  }
  HeldMultipliers();
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (side_[j] == WalkSide::Free) continue;
    variance += (multiplierValue_[j] + t * multiplierRate_[j]) * weights[j];
  }
  // Rounding can leave a variance of zero slightly negative, so the result is clamped at zero.
  return std::max(variance, 0.0L);
}

// Held securities are listed before groups, and the list is then put in LimitRef's own order.
std::vector<LimitRef> ActiveSetWalk::Held() const {
  std::vector<LimitRef> held;
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (side_[j] == WalkSide::Lower) held.push_back({LimitKind::SecurityLower, j});
    if (side_[j] == WalkSide::Upper) held.push_back({LimitKind::SecurityUpper, j});
  }
  for (std::uint32_t g = 0; g < groupCount_; ++g) {
    if (groupSide_[g] == WalkSide::Lower) held.push_back({LimitKind::GroupLower, g});
    if (groupSide_[g] == WalkSide::Upper) held.push_back({LimitKind::GroupUpper, g});
  }
  std::sort(held.begin(), held.end());
  return held;
}

}  // namespace kelvora
