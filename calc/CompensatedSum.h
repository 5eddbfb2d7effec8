#pragma once

// Sums carried with their rounding error (Knuth's two-sum, and Dekker's product split), for
// the residuals of an answer's equations: the result is within a few units of rounding of the
// exact sum, however much its terms cancel.

#include "platform/Extended.h"

namespace kelvora {

// hi + lo += x, exactly up to the rounding of lo.
inline void AddCompensated(Extended& hi, Extended& lo, Extended x) {
  const Extended s = hi + x;
  const Extended back = s - hi;
  lo += (hi - (s - back)) + (x - back);
  hi = s;
}

// hi + lo += a b: the product's rounding error from the halves of a and b (2^32 + 1 splits a
// 64-bit significand into two of 32).
inline void AddProductCompensated(Extended& hi, Extended& lo, Extended a, Extended b) {
  constexpr Extended kSplitter = 4294967297.0L;
  const Extended p = a * b;
  const Extended ta = kSplitter * a;
  const Extended ah = ta - (ta - a);
  const Extended al = a - ah;
  const Extended tb = kSplitter * b;
  const Extended bh = tb - (tb - b);
  const Extended bl = b - bh;
  const Extended error = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  AddCompensated(hi, lo, p);
  lo += error;
}

// A running sum with its rounding error.
class TCompensatedSum {
 public:
  void Add(Extended x) { AddCompensated(sum_, error_, x); }
  Extended Value() const { return sum_ + error_; }

 private:
  Extended sum_ = 0.0L;
  Extended error_ = 0.0L;
};

}  // namespace kelvora
