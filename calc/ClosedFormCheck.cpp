#include "calc/ClosedFormCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvora {
namespace {

constexpr Extended kUnitRounding = std::numeric_limits<Extended>::epsilon() / 2;

// |r| / scale, with 0 / 0 as 0 (an equation whose every term is zero is met) and anything
// not a number as infinite.
Extended Relative(Extended r, Extended scale) {
  if (r == 0.0L) return 0.0L;
  const Extended e = std::fabs(r) / scale;
  return std::isnan(e) ? std::numeric_limits<Extended>::infinity() : e;
}

}  // namespace

Extended AnswerResiduals::Worst() const {
  return std::max({sumMiss, returnMiss, stationarityMiss});
}

Extended CheckBound(std::uint32_t count) {
  return std::ldexp(1.0L, -53) + 4 * (static_cast<Extended>(count) + 2) * kUnitRounding;
}

AnswerResiduals EvaluateAnswer(const KeptCovariance& v, const Extended* returns, Extended target,
                               const Extended* weights, const ConstraintBasis& basis, Extended l1,
                               Extended l2, Extended* residual, Extended* size) {
  const std::uint32_t n = v.count;
  AnswerResiduals a;
  Extended sum = 0.0L;
  Extended sumAbs = 0.0L;
  Extended ret = 0.0L;
  Extended retAbs = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    sum += weights[i];
    sumAbs += std::fabs(weights[i]);
    ret += returns[i] * weights[i];
    retAbs += std::fabs(returns[i] * weights[i]);
  }
  a.sumResidual = 1.0L - sum;
  a.returnResidual = target - ret;
  a.sumMiss = Relative(a.sumResidual, sumAbs + 1.0L);
  a.returnMiss = Relative(a.returnResidual, retAbs + std::fabs(target));

  // V w and |V||w| by rows of the upper triangle: each element serves its row and its column.
  for (std::uint32_t i = 0; i < n; ++i) {
    residual[i] = v.diagonal[i] * weights[i];
    size[i] = std::fabs(residual[i]);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const Extended* const row = v.upper[i].get();
    const Extended wi = weights[i];
    Extended acc = residual[i];
    Extended accAbs = size[i];
    for (std::uint32_t j = i + 1; j < n; ++j) {
      const Extended a1 = row[j] * weights[j];
      const Extended a2 = row[j] * wi;
      acc += a1;
      accAbs += std::fabs(a1);
      residual[j] += a2;
      size[j] += std::fabs(a2);
    }
    residual[i] = acc;
    size[i] = accAbs;
  }
  Extended variance = 0.0L;
  Extended varianceAbs = 0.0L;
  Extended worst = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    variance += weights[i] * residual[i];
    varianceAbs += std::fabs(weights[i]) * size[i];
    const Extended pi = basis.p[i];
    const Extended r = l1 + l2 * pi - residual[i];
    residual[i] = r;
    worst = std::max(worst, Relative(r, size[i] + std::fabs(l1) + std::fabs(l2 * pi)));
  }
  a.stationarityMiss = worst;
  a.variance = variance;
  a.varianceBound = CheckBound(n) * varianceAbs;
  return a;
}

}  // namespace kelvora
