/*
 * Keeps A, B, C and D = A*C - B^2 from the solver's sums and evaluates the closed-form curve from
 * them. Branch samples one branch for drawing, and FrontierGuidance places a target against the
 * vertex; both rely on Exists() having been checked.
 */
#include "calc/EfficientFrontier.h"

#include <cmath>

#include "platform/FloatConvert.h"

namespace kelvora {

namespace {

// Figures in the guidance read at four significant digits, enough to compare them.
std::string Short(Extended value) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 4, 0);
}

}  // namespace

UnconstrainedFrontier::UnconstrainedFrontier(const ClosedFormSums& sums)
    : a_(sums.A), b_(sums.B2), c_(sums.C), d_(sums.A * sums.C - sums.B2 * sums.B2) {}

bool UnconstrainedFrontier::Exists() const {
  // A*C - B^2 can overflow to infinity, which would pass d_ > 0 alone. A NaN fails d_ > 0 already.
  return a_ > 0.0L && d_ > 0.0L && std::isfinite(d_);
}

Extended UnconstrainedFrontier::MinVarianceReturn() const {
  return b_ / a_;
}

Extended UnconstrainedFrontier::MinVarianceRisk() const {
  return 1.0L / std::sqrt(a_);
}

Extended UnconstrainedFrontier::Variance(Extended ret) const {
  return (a_ * ret * ret - 2.0L * b_ * ret + c_) / d_;
}

Extended UnconstrainedFrontier::Risk(Extended ret) const {
  // Near the vertex, rounding can make the quadratic slightly negative; clamping it to zero keeps
  // sqrt from returning NaN.
  return std::sqrt(std::fmax(Variance(ret), 0.0L));
}

Extended UnconstrainedFrontier::Twin(Extended ret) const {
  return 2.0L * MinVarianceReturn() - ret;
}

std::vector<FrontierPoint> UnconstrainedFrontier::Branch(Extended to, int count) const {
  // sigma^2 = 1/A + (E - E0)^2 * A / D: the curve bends within |E - E0| ~ sqrt(D) / A.
  const Extended e0 = MinVarianceReturn();
  const Extended width = std::sqrt(d_) / a_;
  // A `to` below E0 gives a negative end, so the same loop walks the inefficient branch.
  const Extended end = std::asinh((to - e0) / width);
  std::vector<FrontierPoint> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const Extended u = end * static_cast<Extended>(k) / static_cast<Extended>(count - 1);
    // The last point is set to `to` exactly rather than through sinh(asinh(...)), which may round
    // off it. Example: E0 = 1, width 2, to = 5, count 3: end = asinh(2) ≈ 1.444, so the points
    // fall at 1, 1 + 2 sinh(0.722) ≈ 2.57, and 5.
    const Extended ret = k + 1 == count ? to : e0 + width * std::sinh(u);
    points.push_back({ret, Risk(ret)});
  }
  return points;
}

std::string FrontierGuidance(const UnconstrainedFrontier& frontier, Extended target,
                             const std::string& targetText) {
  const Extended e0 = frontier.MinVarianceReturn();
  std::string text = "Портфель минимального риска: доходность " + Short(e0) + ", риск " +
                     Short(frontier.MinVarianceRisk()) + ". ";
  // Equality is judged on the four-digit texts the user sees. A target that prints the same as E0
  // is called the vertex, so the message never says "above" or "below" beside two identical
  // figures.
  if (Short(target) == Short(e0)) {
    return text + "Цель " + targetText +
           " совпадает с ней: это и есть портфель минимального риска.";
  }
  if (target > e0) {
    return text + "Цель " + targetText +
           " выше неё: портфель эффективен, больший риск даёт большую доходность.";
  }
  return text + "Цель " + targetText + " ниже неё: портфель неэффективен, тот же риск даёт " +
         "доходность " + Short(frontier.Twin(target)) + ".";
}

}  // namespace kelvora
