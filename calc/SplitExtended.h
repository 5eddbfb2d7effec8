#pragma once

// An extended value kept in memory as two doubles, hi = double(x) and lo = x - hi. Both parts
// are exact for any x within the double range (x - hi has at most 11 significant bits), so
// hi + lo gives x back bit for bit. Two 64-bit loads cost far less than one 80-bit load on
// x87, and the walk's longest loops only read such values.

#include <cstdint>

#include "platform/Extended.h"

namespace kelvora {

struct TSplitExtended {
  double hi = 0.0;
  double lo = 0.0;
};

inline TSplitExtended Split(Extended x) {
  const double hi = static_cast<double>(x);
  return {hi, static_cast<double>(x - static_cast<Extended>(hi))};
}

inline Extended Join(TSplitExtended s) {
  return static_cast<Extended>(s.hi) + static_cast<Extended>(s.lo);
}

// x'y and x'z in one pass over x, each in two interleaved partial sums.
inline void Dot2(const TSplitExtended* x, const TSplitExtended* y, const TSplitExtended* z,
                 std::uint32_t k, Extended& xy, Extended& xz) {
  Extended y0 = 0.0L;
  Extended y1 = 0.0L;
  Extended z0 = 0.0L;
  Extended z1 = 0.0L;
  std::uint32_t i = 0;
  for (; i + 2 <= k; i += 2) {
    const Extended x0 = Join(x[i]);
    const Extended x1 = Join(x[i + 1]);
    y0 += x0 * Join(y[i]);
    z0 += x0 * Join(z[i]);
    y1 += x1 * Join(y[i + 1]);
    z1 += x1 * Join(z[i + 1]);
  }
  for (; i < k; ++i) {
    const Extended x0 = Join(x[i]);
    y0 += x0 * Join(y[i]);
    z0 += x0 * Join(z[i]);
  }
  xy = y0 + y1;
  xz = z0 + z1;
}

}  // namespace kelvora
