#pragma once

// The weights of the optimal portfolio as functions of the target return E, exactly, without
// sampling. Unconstrained, they are linear in E everywhere: with the closed form's sums and
// D = A C - B2^2,
//   w(E) = a + b E,   a = (C V^-1 1 - B2 V^-1 m) / D,   b = (A V^-1 m - B1 V^-1 1) / D,
// the closed form's own weights regrouped. With bounds on the weights (long-only) they are
// linear between adjacent corner portfolios, and each corner's weights are met exactly.
//
// Expects: for the line, the sums of a solve with a frontier (D > 0) and its V^-1 1 and
// V^-1 m; for the corners, corner portfolios of N weights each by increasing return (each
// return once). Returns: a composition that gives the weights at any return in its range
// [min, max] and, sampled, at every corner and at evenly spaced returns merged by return.
// Fails with a status and no composition: NoFrontier (D not positive or not finite: the
// returns all equal, or V not positive definite), InvalidSize (no weights, corners of
// differing size or out of order), Stopped (polled once a sampled point).

#include <atomic>
#include <cstdint>
#include <vector>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

enum class CompositionStatus { Solved, Stopped, InvalidSize, NoFrontier };

struct CompositionCorner {
  Extended ret = 0.0L;
  std::vector<Extended> weights;
};

// One portfolio on the frontier; `corner` tells a corner portfolio from an evenly spaced one.
struct CompositionPoint {
  Extended ret = 0.0L;
  bool corner = false;
  std::vector<Extended> weights;
};

class FrontierComposition {
 public:
  // The line w(E) = a + b E over [minReturn, maxReturn].
  FrontierComposition(std::vector<Extended> a, std::vector<Extended> b, Extended minReturn,
                      Extended maxReturn);
  // Linear between corners, by increasing return.
  explicit FrontierComposition(std::vector<CompositionCorner> corners);

  std::uint32_t Count() const;
  Extended MinReturn() const { return min_; }
  Extended MaxReturn() const { return max_; }
  // Empty for the line.
  const std::vector<CompositionCorner>& Corners() const { return corners_; }
  // The weights at `ret`, clamped to the range; a corner's own weights at its return.
  std::vector<Extended> WeightsAt(Extended ret) const;

 private:
  std::vector<Extended> a_;
  std::vector<Extended> b_;
  std::vector<CompositionCorner> corners_;
  Extended min_ = 0.0L;
  Extended max_ = 0.0L;
};

struct CompositionResult {
  CompositionStatus status = CompositionStatus::InvalidSize;
  std::vector<FrontierComposition> composition;  // one when solved, else none
};

// From a closed-form solve: `count` values each of V^-1 1 and V^-1 m, over [minReturn,
// maxReturn] (the range of the expected returns).
CompositionResult LineComposition(const ClosedFormSums& sums, const Extended* invOnes,
                                  const Extended* invReturns, std::uint32_t count,
                                  Extended minReturn, Extended maxReturn);

CompositionResult CornerComposition(std::vector<CompositionCorner> corners);

// Every corner and `points` (>= 2) evenly spaced returns from the least to the greatest,
// merged by increasing return; an evenly spaced return equal to a corner's is the corner.
struct CompositionSample {
  CompositionStatus status = CompositionStatus::Solved;
  std::vector<CompositionPoint> points;
};
CompositionSample SampleComposition(const FrontierComposition& composition, int points,
                                    const std::atomic<bool>& stop);

}  // namespace kelvora
