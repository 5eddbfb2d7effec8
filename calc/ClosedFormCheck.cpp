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

// hi + lo += x, exactly up to the rounding of lo.
inline void Add(Extended& hi, Extended& lo, Extended x) {
  const Extended s = hi + x;
  const Extended back = s - hi;
  lo += (hi - (s - back)) + (x - back);
  hi = s;
}

// hi + lo += a b: the product's rounding error from the halves of a and b (2^32 + 1 splits a
// 64-bit significand into two of 32).
inline void AddProduct(Extended& hi, Extended& lo, Extended a, Extended b) {
  constexpr Extended kSplitter = 4294967297.0L;
  const Extended p = a * b;
  const Extended ta = kSplitter * a;
  const Extended ah = ta - (ta - a);
  const Extended al = a - ah;
  const Extended tb = kSplitter * b;
  const Extended bh = tb - (tb - b);
  const Extended bl = b - bh;
  const Extended error = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  Add(hi, lo, p);
  lo += error;
}

}  // namespace

void CompensatedResiduals(const KeptCovariance& v, const Extended* returns, Extended target,
                          const Extended* weights, const ConstraintBasis& basis, Extended l1,
                          Extended l2, Extended* residual, Extended* low, Extended& sumResidual,
                          Extended& returnResidual) {
  const std::uint32_t n = v.count;
  Extended sumHi = 1.0L, sumLo = 0.0L, retHi = target, retLo = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    Add(sumHi, sumLo, -weights[i]);
    AddProduct(retHi, retLo, -returns[i], weights[i]);
    residual[i] = l1;
    low[i] = 0.0L;
    AddProduct(residual[i], low[i], l2, basis.p[i]);
    AddProduct(residual[i], low[i], -v.diagonal[i], weights[i]);
  }
  sumResidual = sumHi + sumLo;
  returnResidual = retHi + retLo;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Extended* const row = v.upper[i].get();
    for (std::uint32_t j = i + 1; j < n; ++j) {
      AddProduct(residual[i], low[i], -row[j], weights[j]);
      AddProduct(residual[j], low[j], -row[j], weights[i]);
    }
  }
  for (std::uint32_t i = 0; i < n; ++i) residual[i] += low[i];
}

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
