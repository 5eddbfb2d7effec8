#include "calc/CriticalLine.h"

#include <algorithm>
#include <limits>

namespace kelvora {
namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// A frontier has at most a few events a security in practice; this many means rounding keeps
// undoing and redoing the same events.
std::uint64_t EventLimit(std::uint32_t n) {
  return 16u * static_cast<std::uint64_t>(n) + 16u;
}

}  // namespace

TCriticalLine::TCriticalLine(std::uint32_t n, const std::vector<Extended>& slopes,
                             const std::vector<Extended>& covariance)
    : n_(n),
      slopes_(&slopes),
      cov_(&covariance),
      inverse_(n, covariance),
      free_(n, false),
      a_(n),
      b_(n),
      alpha_(n),
      beta_(n),
      freeSlopes_(n) {}

TLineStatus TCriticalLine::Run(const std::vector<std::uint32_t>& start,
                               const std::atomic<bool>* stop) {
  for (const std::uint32_t j : start) {
    if (!inverse_.Add(j)) return TLineStatus::kNotPositiveDefinite;
    free_[j] = true;
  }
  ComputeLine();
  RecordCorner(kInfinity, nullptr);
  corners_.back().entered = start;

  Extended lambda = kInfinity;
  for (std::uint64_t events = 0;; ++events) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return TLineStatus::kStopped;
    if (events > EventLimit(n_)) return TLineStatus::kBreakdown;
    const TEvent event = NextEvent();
    if (!event.found || !(event.lambda > 0.0L)) break;
    // Rounding may put the event a hair above the current lambda; the walk never goes back up.
    lambda = std::min(event.lambda, lambda);
    RecordCorner(lambda, &event);
    if (event.leaves) {
      inverse_.Remove(event.position);
      free_[event.security] = false;
      justLeft_ = event.security;
      justEntered_ = kNone;
    } else {
      if (!inverse_.Add(event.security)) return TLineStatus::kNotPositiveDefinite;
      free_[event.security] = true;
      justEntered_ = event.security;
      justLeft_ = kNone;
    }
    ComputeLine();
  }
  RecordCorner(0.0L, nullptr);
  return TLineStatus::kDone;
}

void TCriticalLine::ComputeLine() {
  const std::uint32_t k = inverse_.Size();
  const std::vector<Extended>& s = *slopes_;
  for (std::uint32_t p = 0; p < k; ++p) freeSlopes_[p] = s[inverse_.Security(p)];
  flatSlope_ = freeSlopes_[0];
  flat_ = std::all_of(freeSlopes_.begin(), freeSlopes_.begin() + k,
                      [this](Extended slope) { return slope == flatSlope_; });

  sumA_ = 0.0L;
  sumB_ = 0.0L;
  for (std::uint32_t r = 0; r < k; ++r) {
    const Extended* const row = inverse_.Row(r);
    Extended a = 0.0L;
    Extended b = 0.0L;
    for (std::uint32_t c = 0; c < k; ++c) {
      a += row[c] * freeSlopes_[c];
      b += row[c];
    }
    a_[r] = a;
    b_[r] = b;
    sumA_ += a;
    sumB_ += b;
  }
  const Extended ratio = flat_ ? flatSlope_ : sumA_ / sumB_;
  for (std::uint32_t p = 0; p < k; ++p) {
    alpha_[p] = b_[p] / sumB_;
    beta_[p] = flat_ ? 0.0L : a_[p] - b_[p] * ratio;
  }
}

TCriticalLine::TEvent TCriticalLine::NextEvent() const {
  TEvent best;
  ConsiderLeaving(best);
  ConsiderEntering(best);
  return best;
}

// A free weight alpha + lambda beta falls as lambda falls when beta > 0, reaching zero at
// -alpha / beta.
void TCriticalLine::ConsiderLeaving(TEvent& best) const {
  if (flat_) return;
  const std::uint32_t k = inverse_.Size();
  for (std::uint32_t p = 0; p < k; ++p) {
    const std::uint32_t j = inverse_.Security(p);
    if (!(beta_[p] > 0.0L) || j == justEntered_) continue;
    const Extended at = -alpha_[p] / beta_[p];
    if (!best.found || at > best.lambda) best = {true, true, j, p, at};
  }
}

// The multiplier of a zero weight j is eta(j) = (Sigma w)(j) - lambda s(j) - gamma, with gamma
// = (1 - lambda 1'a) / 1'b keeping the sum at one. With P = Sigma(j, F) a and Q = Sigma(j, F)
// b: eta(j) = c + lambda d, c = (Q - 1) / 1'b, d = P - s(j) - (Q - 1) 1'a / 1'b. It falls as
// lambda falls when d > 0, reaching zero at -c / d.
void TCriticalLine::ConsiderEntering(TEvent& best) const {
  const std::uint32_t k = inverse_.Size();
  const std::vector<Extended>& s = *slopes_;
  const std::uint32_t* const freeSet = inverse_.Securities().data();
  const Extended ratio = flat_ ? flatSlope_ : sumA_ / sumB_;
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (free_[j] || j == justLeft_) continue;
    const Extended* const row = cov_->data() + static_cast<std::size_t>(j) * n_;
    Extended q = 0.0L;
    Extended pa = 0.0L;
    for (std::uint32_t c = 0; c < k; ++c) {
      const Extended sigma = row[freeSet[c]];
      q += sigma * b_[c];
      pa += sigma * a_[c];
    }
    const Extended c0 = (q - 1.0L) / sumB_;
    // On a flat segment a = flatSlope b exactly in theory, so d is the plain slope difference.
    const Extended d = flat_ ? flatSlope_ - s[j] : pa - s[j] - (q - 1.0L) * ratio;
    if (!(d > 0.0L)) continue;
    const Extended at = -c0 / d;
    if (!best.found || at > best.lambda) best = {true, false, j, 0, at};
  }
}

// The weights at lambda on the current segment. A weight that is about to leave, or one that
// rounding puts a few ulps below zero, is set to zero; the weights are then divided by their
// sum, so that they sum to one to a few ulps whatever rounding did to alpha and beta.
void TCriticalLine::RecordCorner(Extended lambda, const TEvent* event) {
  std::vector<Extended> weights(n_, 0.0L);
  const std::uint32_t k = inverse_.Size();
  Extended sum = 0.0L;
  for (std::uint32_t p = 0; p < k; ++p) {
    Extended w = flat_ || lambda == 0.0L ? alpha_[p] : alpha_[p] + lambda * beta_[p];
    if (event != nullptr && event->leaves && p == event->position) w = 0.0L;
    w = std::max(w, 0.0L);
    weights[inverse_.Security(p)] = w;
    sum += w;
  }
  for (Extended& w : weights) w /= sum;

  // On a flat segment the weights have not moved since the last corner, and events at the
  // very same lambda share a point: either way the event belongs to the last corner.
  const bool samePoint = !corners_.empty() && (flat_ || corners_.back().lambda == lambda);
  if (!samePoint) corners_.emplace_back();
  TCornerPortfolio& corner = corners_.back();
  corner.lambda = lambda;
  corner.weights = std::move(weights);
  if (event != nullptr) (event->leaves ? corner.left : corner.entered).push_back(event->security);
}

}  // namespace kelvora
