#pragma once

#include <cstdint>

#include "calc/SplitExtended.h"
#include "platform/Extended.h"

namespace kelvora {

// Sum of x(i) y(i), i < k, in four interleaved partial sums: one running sum would wait on
// the latency of every x87 addition, and the long walks of the corner search are dominated by
// these products.
inline Extended Dot(const Extended* x, const Extended* y, std::uint32_t k) {
  Extended s0 = 0.0L;
  Extended s1 = 0.0L;
  Extended s2 = 0.0L;
  Extended s3 = 0.0L;
  std::uint32_t i = 0;
  for (; i + 4 <= k; i += 4) {
    s0 += x[i] * y[i];
    s1 += x[i + 1] * y[i + 1];
    s2 += x[i + 2] * y[i + 2];
    s3 += x[i + 3] * y[i + 3];
  }
  for (; i < k; ++i) s0 += x[i] * y[i];
  return (s0 + s1) + (s2 + s3);
}

// The same over split pairs.
inline Extended Dot(const TSplitExtended* x, const TSplitExtended* y, std::uint32_t k) {
  Extended s0 = 0.0L;
  Extended s1 = 0.0L;
  Extended s2 = 0.0L;
  Extended s3 = 0.0L;
  std::uint32_t i = 0;
  for (; i + 4 <= k; i += 4) {
    s0 += Join(x[i]) * Join(y[i]);
    s1 += Join(x[i + 1]) * Join(y[i + 1]);
    s2 += Join(x[i + 2]) * Join(y[i + 2]);
    s3 += Join(x[i + 3]) * Join(y[i + 3]);
  }
  for (; i < k; ++i) s0 += Join(x[i]) * Join(y[i]);
  return (s0 + s1) + (s2 + s3);
}

}  // namespace kelvora
