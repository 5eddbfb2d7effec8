/*
 * Finds the least-variance weights on one face of the bounds: the securities in `free` move and
 * every other weight stays put. Bordered builds the bordered system, equilibrated, from the fixed
 * weights. RefineOnFace factors it once with a fully pivoted LU in extended precision. It then
 * repeats refinement with Residual's compensated residuals while the corrections keep shrinking.
 * Finally it writes the free weights back and divides all weights by their sum.
 */
#include "calc/FaceRefinement.h"

#include <Eigen/Core>
#include <Eigen/LU>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "calc/CompensatedSum.h"

namespace kelvora {

namespace {

using Matrix = Eigen::Matrix<Extended, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<Extended, Eigen::Dynamic, 1>;

// Enough for refinement to settle wherever it converges at all: each step gains about
// -log10(cond * u) digits.
constexpr int kRefinementSteps = 10;

// The bordered system, equilibrated: Sigma divided by its largest variance and mu by its
// largest magnitude, so that the LU's pivots compare like with like whatever the scales.
struct TBordered {
  // Size (m+2) x (m+2): m free rows and columns, then the budget row of ones at m and the scaled
  // return row at m+1. The trailing 2 x 2 corner stays zero.
  Matrix k;
  Vector rhs;
};

TBordered Bordered(const std::vector<Extended>& weights, const std::vector<Extended>& cov,
                   const std::vector<Extended>& returns, Extended target,
                   const std::vector<std::uint32_t>& free, Extended sigmaScale, Extended muScale) {
  const std::size_t n = weights.size();
  const auto m = static_cast<Eigen::Index>(free.size());
  // A mask lets the loops below skip free securities in O(1) per security.
  std::vector<bool> isFree(n, false);
  for (const std::uint32_t j : free) isFree[j] = true;

  TBordered system{Matrix::Zero(m + 2, m + 2), Vector::Zero(m + 2)};
  Extended fixedSum = 0.0L;
  Extended fixedReturn = 0.0L;
  for (std::size_t j = 0; j < n; ++j) {
    // A zero fixed weight adds nothing to any sum, so it is skipped.
    if (isFree[j] || weights[j] == 0.0L) continue;
    fixedSum += weights[j];
    fixedReturn += returns[j] * weights[j];
  }
  for (Eigen::Index r = 0; r < m; ++r) {
    const std::size_t i = free[static_cast<std::size_t>(r)];
    for (Eigen::Index c = 0; c < m; ++c) {
      system.k(r, c) = cov[i * n + free[static_cast<std::size_t>(c)]] / sigmaScale;
    }
    // The last two unknowns are multipliers, so scaling their rows differently only rescales them.
    // Their values x(m) and x(m+1) are never read back.
    system.k(r, m) = system.k(m, r) = 1.0L;
    system.k(r, m + 1) = system.k(m + 1, r) = returns[i] / muScale;
    Extended coupled = 0.0L;
    for (std::size_t j = 0; j < n; ++j) {
      if (!isFree[j] && weights[j] != 0.0L) coupled += cov[i * n + j] * weights[j];
    }
    // This is minus the pull of the held weights, Sigma_FX w_X, scaled like the Sigma rows.
    system.rhs(r) = -coupled / sigmaScale;
  }
  // This is the budget left for the free weights. Example: fixed weights summing to 0.4 leave 0.6.
  system.rhs(m) = 1.0L - fixedSum;
  system.rhs(m + 1) = (target - fixedReturn) / muScale;
  return system;
}

// b - K x, each element a sum of products accumulated with its rounding error.
Vector Residual(const Matrix& k, const Vector& x, const Vector& b) {
  Vector r(b.size());
  for (Eigen::Index i = 0; i < b.size(); ++i) {
    Extended sum = b(i);
    Extended error = 0.0L;
    for (Eigen::Index j = 0; j < x.size(); ++j) {
      // Each product's rounding error is carried separately; without this, refinement would stall
      // near cond * u.
      AddCompensated(sum, error, -k(i, j) * x(j));
    }
    r(i) = sum + error;
  }
  return r;
}

}  // namespace

bool RefineOnFace(std::vector<Extended>& weights, const std::vector<Extended>& cov,
                  const std::vector<Extended>& returns, Extended target,
                  const std::vector<std::uint32_t>& free) {
  const std::size_t n = weights.size();
  if (free.empty()) return false;
  Extended sigmaScale = 0.0L;
  Extended muScale = 0.0L;
  for (const std::uint32_t j : free) {
    // Example: free variances 0.04 and 0.09 give sigmaScale 0.09.
    sigmaScale = std::max(sigmaScale, std::fabs(cov[j * n + j]));
    muScale = std::max(muScale, std::fabs(returns[j]));
  }
  // A NaN scale also fails these tests; a zero scale would divide by zero in Bordered.
  if (!(sigmaScale > 0.0L) || !(muScale > 0.0L)) return false;

  const TBordered system = Bordered(weights, cov, returns, target, free, sigmaScale, muScale);
  const Eigen::FullPivLU<Matrix> lu(system.k);
  if (!lu.isInvertible()) return false;
  Vector x = lu.solve(system.rhs);
  Extended lastStep = std::numeric_limits<Extended>::infinity();
  for (int step = 0; step < kRefinementSteps; ++step) {
    // Every step reuses the one factorisation.
    const Vector dx = lu.solve(Residual(system.k, x, system.rhs));
    const Extended size = dx.cwiseAbs().maxCoeff();
    // The first step always passes, since lastStep starts at infinity. A NaN size fails the test
    // and stops the loop.
    if (!(size < lastStep)) break;  // no longer converging
    x += dx;
    lastStep = size;
    if (size == 0.0L) break;
  }
  if (!x.allFinite()) return false;

  std::vector<Extended> refined = weights;
  for (std::size_t r = 0; r < free.size(); ++r) refined[free[r]] = x(static_cast<Eigen::Index>(r));
  Extended sum = 0.0L;
  for (const Extended w : refined) sum += w;
  // Example: refined weights summing to 1.0002 are each divided by 1.0002.
  for (Extended& w : refined) w /= sum;
  // The weights are replaced only after every check, so a false return leaves them untouched.
  weights = std::move(refined);
  return true;
}

}  // namespace kelvora
