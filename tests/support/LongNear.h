#pragma once

// EXPECT_NEAR for long doubles: gtest's own converts to double and would lose the digits
// under test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace kelvora::test {

inline ::testing::AssertionResult LongNear(long double actual, long double expected,
                                           long double tolerance) {
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  char text[160];
  std::snprintf(text, sizeof text, "%.21Lg differs from %.21Lg by more than %.3Lg", actual,
                expected, tolerance);
  return ::testing::AssertionFailure() << text;
}

}  // namespace kelvora::test
