#pragma once

#include <cstdint>

#include "calc/SplitExtended.h"
#include "platform/Extended.h"

namespace kelvora {

namespace dot_detail {

inline Extended Load(Extended x) {
  return x;
}
inline Extended Load(TSplitExtended x) {
  return Join(x);
}

// The loop of both overloads below; Load gives an element's extended value.
template <typename T>
inline Extended Dot(const T* x, const T* y, std::uint32_t k) {
  Extended s0 = 0.0L;
  Extended s1 = 0.0L;
  Extended s2 = 0.0L;
  Extended s3 = 0.0L;
  std::uint32_t i = 0;
  for (; i + 4 <= k; i += 4) {
    s0 += Load(x[i]) * Load(y[i]);
    s1 += Load(x[i + 1]) * Load(y[i + 1]);
    s2 += Load(x[i + 2]) * Load(y[i + 2]);
    s3 += Load(x[i + 3]) * Load(y[i + 3]);
  }
  for (; i < k; ++i) s0 += Load(x[i]) * Load(y[i]);
  return (s0 + s1) + (s2 + s3);
}

}  // namespace dot_detail

// Sum of x(i) y(i), i < k, in four interleaved partial sums: one running sum would wait on
// the latency of every x87 addition, and the long walks of the corner search are dominated by
// these products.
inline Extended Dot(const Extended* x, const Extended* y, std::uint32_t k) {
  return dot_detail::Dot(x, y, k);
}

// The same over split pairs, each joined back to its extended value first.
inline Extended Dot(const TSplitExtended* x, const TSplitExtended* y, std::uint32_t k) {
  return dot_detail::Dot(x, y, k);
}

}  // namespace kelvora
