/*
 * Answers questions about one efficient branch from the covariance and corner weights that the
 * branch only references: Times forms V x row by row, Along turns a start a and a direction d into
 * the p, q, s of the variance quadratic, and the public functions take a and d from corners k and
 * k + 1 or from the last corner and the tail. Segment calls need k + 1 < corners.size(); tail
 * calls need Unbounded().
 */
#include "calc/CornerSegments.h"

#include "calc/DotProduct.h"

namespace kelvora {

namespace {

// Row i of the row-major V starts at i * n, widened to size_t before the multiplication; x must
// hold count values.
std::vector<Extended> Times(const EfficientBranch& branch, std::span<const Extended> x) {
  const std::uint32_t n = branch.count;
  std::vector<Extended> y(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    y[i] = Dot(branch.cov.data() + static_cast<std::size_t>(i) * n, x.data(), n);
  }
  return y;
}

// The quadratic of a + t d.
SegmentQuadratic Along(const EfficientBranch& branch, std::span<const Extended> a,
                       std::span<const Extended> d) {
  const std::uint32_t n = branch.count;
  const std::vector<Extended> va = Times(branch, a);
  const std::vector<Extended> vd = Times(branch, d);
  SegmentQuadratic quadratic;
  quadratic.p = Dot(a.data(), va.data(), n);
  // Only a'V d is formed: with V symmetric it equals d'V a, so 2 q covers both cross terms of (a +
  // t d)'V (a + t d).
  quadratic.q = Dot(a.data(), vd.data(), n);
  quadratic.s = Dot(d.data(), vd.data(), n);
  return quadratic;
}

}  // namespace

SegmentQuadratic SegmentVariance(const EfficientBranch& branch, std::size_t k) {
  const std::span<const Extended> a = branch.corners[k].weights;
  const std::span<const Extended> b = branch.corners[k + 1].weights;
  std::vector<Extended> d(branch.count);
  for (std::uint32_t i = 0; i < branch.count; ++i) d[i] = b[i] - a[i];
  return Along(branch, a, d);
}

SegmentQuadratic TailVariance(const EfficientBranch& branch) {
  return Along(branch, branch.corners.back().weights, branch.tail);
}

std::vector<Extended> TailWeights(const EfficientBranch& branch, Extended t) {
  const std::span<const Extended> a = branch.corners.back().weights;
  std::vector<Extended> w(branch.count);
  for (std::uint32_t i = 0; i < branch.count; ++i) w[i] = a[i] + t * branch.tail[i];
  return w;
}

std::vector<Extended> SegmentWeights(const EfficientBranch& branch, std::size_t k, Extended t) {
  const std::span<const Extended> a = branch.corners[k].weights;
  const std::span<const Extended> b = branch.corners[k + 1].weights;
  std::vector<Extended> w(branch.count);
  // Written from the nearer end, so that t = 0 and t = 1 give the corners bit for bit.
  for (std::uint32_t i = 0; i < branch.count; ++i) {
    w[i] = t <= 0.5L ? a[i] + t * (b[i] - a[i]) : b[i] - (1.0L - t) * (b[i] - a[i]);
  }
  return w;
}

// The full O(n^2) form, for any weights, not just those on a segment.
Extended PortfolioVariance(const EfficientBranch& branch, std::span<const Extended> weights) {
  const std::vector<Extended> vw = Times(branch, weights);
  return Dot(weights.data(), vw.data(), branch.count);
}

}  // namespace kelvora
