#pragma once

// The efficient branch of a constrained frontier as its corner portfolios, and the exact
// variance along one segment between two of them. Between adjacent corners the optimal
// weights are linear in the return, w(t) = wa + t (wb - wa), so the variance is the quadratic
//   sigma^2(t) = p + 2 q t + s t^2,  p = wa'V wa,  q = wa'V d,  s = d'V d,  d = wb - wa,
// and every question about the branch is answered exactly segment by segment.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

struct BranchCorner {
  Extended ret = 0.0L;
  // As the frontier's solver gives it; used only to choose the segments to look at.
  Extended risk = 0.0L;
  std::span<const Extended> weights;
};

// The efficient branch by increasing return: from the minimum-variance corner (first) to the
// highest return (last), or on along a tail where limits leave the return unbounded. The
// corners' weights and the tail are not owned.
struct EfficientBranch {
  std::uint32_t count = 0;
  // V, count x count, row-major; not owned.
  std::span<const Extended> cov;
  std::vector<BranchCorner> corners;
  // Beyond the last corner the weights are last + t tail for a return t above it, without
  // end; empty where the branch ends at its last corner.
  std::span<const Extended> tail;

  bool Unbounded() const { return !tail.empty(); }
};

struct SegmentQuadratic {
  Extended p = 0.0L;
  Extended q = 0.0L;
  Extended s = 0.0L;

  Extended Variance(Extended t) const { return p + t * (2.0L * q + t * s); }
};

// The quadratic of the segment from corner k to corner k + 1.
SegmentQuadratic SegmentVariance(const EfficientBranch& branch, std::size_t k);

// wa + t (wb - wa) for the segment from corner k to corner k + 1.
std::vector<Extended> SegmentWeights(const EfficientBranch& branch, std::size_t k, Extended t);

// The quadratic along the tail, t the return above the last corner.
SegmentQuadratic TailVariance(const EfficientBranch& branch);

// last + t tail.
std::vector<Extended> TailWeights(const EfficientBranch& branch, Extended t);

// w'V w.
Extended PortfolioVariance(const EfficientBranch& branch, std::span<const Extended> weights);

}  // namespace kelvora
