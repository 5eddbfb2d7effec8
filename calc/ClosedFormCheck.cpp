#include "calc/ClosedFormCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "calc/CompensatedSum.h"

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

namespace {

// The off-diagonal part of the residuals along whole rows: each row's sum and its rounding
// error stay in registers, where the triangle's column updates go through memory twice an
// element.
void CompensatedRowResiduals(const KeptCovariance& v, const Extended* weights, Extended* residual,
                             const Extended* low) {
  const std::uint32_t n = v.count;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Extended* const row = v.rows[i].get();
    Extended hi = residual[i];
    Extended lo = low[i];
    for (std::uint32_t j = 0; j < i; ++j) AddProductCompensated(hi, lo, -row[j], weights[j]);
    for (std::uint32_t j = i + 1; j < n; ++j) AddProductCompensated(hi, lo, -row[j], weights[j]);
    residual[i] = hi + lo;
  }
}

}  // namespace

void CompensatedResiduals(const KeptCovariance& v, const Extended* returns, Extended target,
                          const Extended* weights, const ConstraintBasis& basis, Extended l1,
                          Extended l2, Extended* residual, Extended* low, Extended& sumResidual,
                          Extended& returnResidual) {
  const std::uint32_t n = v.count;
  Extended sumHi = 1.0L, sumLo = 0.0L, retHi = target, retLo = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    AddCompensated(sumHi, sumLo, -weights[i]);
    AddProductCompensated(retHi, retLo, -returns[i], weights[i]);
    residual[i] = l1;
    low[i] = 0.0L;
    AddProductCompensated(residual[i], low[i], l2, basis.p[i]);
    AddProductCompensated(residual[i], low[i], -v.diagonal[i], weights[i]);
  }
  sumResidual = sumHi + sumLo;
  returnResidual = retHi + retLo;
  if (v.rows != nullptr) {
    CompensatedRowResiduals(v, weights, residual, low);
    return;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const Extended* const row = v.upper[i].get();
    for (std::uint32_t j = i + 1; j < n; ++j) {
      AddProductCompensated(residual[i], low[i], -row[j], weights[j]);
      AddProductCompensated(residual[j], low[j], -row[j], weights[i]);
    }
  }
  for (std::uint32_t i = 0; i < n; ++i) residual[i] += low[i];
}

namespace {

// The same number in both cells: the significand and the sign and exponent compared as
// integers (an 80-bit load to the x87 stack costs several of them), then as numbers for the
// only pair of different bits that is equal, +0 and -0.
inline bool SameValue(const Extended& a, const Extended& b) {
  std::uint64_t sa = 0, sb = 0;
  std::uint16_t ea = 0, eb = 0;
  std::memcpy(&sa, &a, sizeof sa);
  std::memcpy(&sb, &b, sizeof sb);
  std::memcpy(&ea, reinterpret_cast<const char*>(&a) + sizeof sa, sizeof ea);
  std::memcpy(&eb, reinterpret_cast<const char*>(&b) + sizeof sb, sizeof eb);
  return (sa == sb && ea == eb) || a == b;
}

}  // namespace

bool IsSymmetricCovariance(const ClosedFormStorage& s) {
  const std::uint32_t n = s.count;
  // In tiles, so that the cells read down a column come from the cache.
  constexpr std::uint32_t kTile = 16;
  for (std::uint32_t i0 = 0; i0 < n; i0 += kTile) {
    for (std::uint32_t j0 = i0; j0 < n; j0 += kTile) {
      const std::uint32_t i1 = std::min(n, i0 + kTile);
      const std::uint32_t j1 = std::min(n, j0 + kTile);
      for (std::uint32_t i = i0; i < i1; ++i) {
        for (std::uint32_t j = std::max(j0, i + 1); j < j1; ++j) {
          if (!SameValue(s.cov[i][j], s.cov[j][i])) return false;
        }
      }
    }
  }
  return true;
}

bool KeepSymmetricCovariance(const ClosedFormStorage& s, Extended* diagonal) {
  if (!IsSymmetricCovariance(s)) return false;
  const std::uint32_t n = s.count;
  for (std::uint32_t i = 0; i < n; ++i) {
    diagonal[i] = s.cov[i][i];
    std::memcpy(s.inversePrev[i].get() + i + 1, s.cov[i].get() + i + 1,
                (n - i - 1) * sizeof(Extended));
  }
  return true;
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

  // V w and |V||w| row by row, each element of the upper triangle read for its row (along
  // it) and for its column (down it), with the sums in registers: storing 80-bit partial sums
  // back to memory at every element would cost several times the arithmetic.
  for (std::uint32_t i = 0; i < n; ++i) {
    const Extended d = v.diagonal[i] * weights[i];
    Extended acc0 = d, acc1 = 0.0L, abs0 = std::fabs(d), abs1 = 0.0L;
    std::uint32_t j = 0;
    for (; j + 2 <= i; j += 2) {
      const Extended x0 = v.upper[j][i] * weights[j];
      const Extended x1 = v.upper[j + 1][i] * weights[j + 1];
      acc0 += x0;
      abs0 += std::fabs(x0);
      acc1 += x1;
      abs1 += std::fabs(x1);
    }
    for (; j < i; ++j) {
      const Extended x0 = v.upper[j][i] * weights[j];
      acc0 += x0;
      abs0 += std::fabs(x0);
    }
    const Extended* const row = v.upper[i].get();
    for (j = i + 1; j + 2 <= n; j += 2) {
      const Extended x0 = row[j] * weights[j];
      const Extended x1 = row[j + 1] * weights[j + 1];
      acc0 += x0;
      abs0 += std::fabs(x0);
      acc1 += x1;
      abs1 += std::fabs(x1);
    }
    for (; j < n; ++j) {
      const Extended x0 = row[j] * weights[j];
      acc0 += x0;
      abs0 += std::fabs(x0);
    }
    residual[i] = acc0 + acc1;
    size[i] = abs0 + abs1;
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
