#include "calc/CriticalLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/SplitExtended.h"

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
      block_(n, covariance, slopes),
      free_(n, false),
      alpha_(n),
      beta_(n),
      freeSlopes_(n),
      splitA_(n),
      splitB_(n) {}

LineStatus TCriticalLine::Run(const std::vector<std::uint32_t>& start,
                              const std::atomic<bool>& stop, const CornerTest& enough) {
  for (const std::uint32_t j : start) {
    if (!block_.Add(j)) return LineStatus::NotPositiveDefinite;
    free_[j] = true;
  }
  ComputeLine();
  RecordCorner(kInfinity, nullptr);
  corners_.back().entered = start;

  Extended lambda = kInfinity;
  for (std::uint64_t events = 0;; ++events) {
    if (stop.load(std::memory_order_relaxed)) return LineStatus::Stopped;
    if (events > EventLimit(n_)) return LineStatus::Breakdown;
    const TEvent event = NextEvent();
    if (!event.found || !(event.lambda > 0.0L)) break;
    // Rounding may put the event a hair above the current lambda; the walk never goes back up.
    lambda = std::min(event.lambda, lambda);
    const std::size_t recorded = corners_.size();
    RecordCorner(lambda, &event);
    // A new corner makes the one before it final.
    if (enough && corners_.size() > recorded && enough(corners_)) return LineStatus::Enough;
    if (event.leaves) {
      block_.Remove(event.position);
      free_[event.security] = false;
      justLeft_ = event.security;
      justEntered_ = kNone;
    } else {
      if (!block_.Add(event.security)) return LineStatus::NotPositiveDefinite;
      free_[event.security] = true;
      justEntered_ = event.security;
      justLeft_ = kNone;
    }
    ComputeLine();
  }
  RecordCorner(0.0L, nullptr);
  return LineStatus::Done;
}

void TCriticalLine::ComputeLine() {
  const std::uint32_t k = block_.Size();
  const std::vector<Extended>& s = *slopes_;
  for (std::uint32_t p = 0; p < k; ++p) freeSlopes_[p] = s[block_.Security(p)];
  flatSlope_ = freeSlopes_[0];
  flat_ = std::all_of(freeSlopes_.begin(), freeSlopes_.begin() + k,
                      [this](Extended slope) { return slope == flatSlope_; });

  const Extended* const a = block_.SlopeProduct();
  const Extended* const b = block_.OneProduct();
  sumA_ = 0.0L;
  sumB_ = 0.0L;
  for (std::uint32_t p = 0; p < k; ++p) {
    sumA_ += a[p];
    sumB_ += b[p];
  }
  const Extended ratio = flat_ ? flatSlope_ : sumA_ / sumB_;
  for (std::uint32_t p = 0; p < k; ++p) {
    alpha_[p] = b[p] / sumB_;
    beta_[p] = flat_ ? 0.0L : a[p] - b[p] * ratio;
  }
}

TCriticalLine::TEvent TCriticalLine::NextEvent() {
  TEvent best;
  ConsiderLeaving(best);
  ConsiderEntering(best);
  return best;
}

// A free weight alpha + lambda beta falls as lambda falls when beta > 0, reaching zero at
// -alpha / beta.
void TCriticalLine::ConsiderLeaving(TEvent& best) const {
  if (flat_) return;
  const std::uint32_t k = block_.Size();
  for (std::uint32_t p = 0; p < k; ++p) {
    const std::uint32_t j = block_.Security(p);
    if (!(beta_[p] > 0.0L) || j == justEntered_) continue;
    const Extended at = -alpha_[p] / beta_[p];
    if (!best.found || at > best.lambda) best = {true, true, j, p, at};
  }
}

// The multiplier of a zero weight j is eta(j) = (Sigma w)(j) - lambda s(j) - gamma, with gamma
// = (1 - lambda 1'a) / 1'b keeping the sum at one. With P = Sigma(j, F) a and Q = Sigma(j, F)
// b: eta(j) = c + lambda d, c = (Q - 1) / 1'b, d = P - s(j) - (Q - 1) 1'a / 1'b. It falls as
// lambda falls when d > 0, reaching zero at -c / d.
void TCriticalLine::ConsiderEntering(TEvent& best) {
  const std::uint32_t k = block_.Size();
  const std::vector<Extended>& s = *slopes_;
  const Extended ratio = flat_ ? flatSlope_ : sumA_ / sumB_;
  for (std::uint32_t p = 0; p < k; ++p) {
    splitA_[p] = Split(block_.SlopeProduct()[p]);
    splitB_[p] = Split(block_.OneProduct()[p]);
  }
  for (std::uint32_t j = 0; j < n_; ++j) {
    if (free_[j] || j == justLeft_) continue;
    Extended pa = 0.0L;
    Extended q = 0.0L;
    Dot2(block_.CovRow(j), splitA_.data(), splitB_.data(), k, pa, q);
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
  const std::uint32_t k = block_.Size();
  Extended sum = 0.0L;
  for (std::uint32_t p = 0; p < k; ++p) {
    Extended w = flat_ || lambda == 0.0L ? alpha_[p] : alpha_[p] + lambda * beta_[p];
    if (event != nullptr && event->leaves && p == event->position) w = 0.0L;
    w = std::max(w, 0.0L);
    weights[block_.Security(p)] = w;
    sum += w;
  }
  for (std::uint32_t p = 0; p < k; ++p) weights[block_.Security(p)] /= sum;
  // On the line, Sigma_FF alpha = 1 / 1'b and Sigma_FF beta = s_F - (1'a / 1'b) 1, so alpha and
  // beta are Sigma-orthogonal (1'beta = 0, s'alpha = 1'a / 1'b) and w'Sigma w = 1 / 1'b +
  // lambda^2 beta's: two non-negative terms, O(k) instead of the O(k^2) quadratic form.
  Extended variance = 1.0L / sumB_;
  if (!flat_ && lambda != 0.0L) {
    const Extended ratio = sumA_ / sumB_;
    Extended curvature = 0.0L;
    for (std::uint32_t p = 0; p < k; ++p) curvature += beta_[p] * (freeSlopes_[p] - ratio);
    variance += lambda * lambda * std::max(curvature, 0.0L);
  }

  // On a flat segment the weights have not moved since the last corner, and events at the
  // very same lambda share a point: either way the event belongs to the last corner.
  const bool samePoint = !corners_.empty() && (flat_ || corners_.back().lambda == lambda);
  if (!samePoint) corners_.emplace_back();
  CornerPortfolio& corner = corners_.back();
  corner.lambda = lambda;
  corner.weights = std::move(weights);
  corner.risk = std::sqrt(variance);
  if (event != nullptr) (event->leaves ? corner.left : corner.entered).push_back(event->security);
}

}  // namespace kelvora
