#include "estimate/SampleMoments.h"

#include <algorithm>
#include <memory>

namespace kelvora {

namespace {

// A deviation kept as two doubles, hi = double(x) and lo = x - hi, both exact for any x within
// the double range, so hi + lo gives x back bit for bit. An 80-bit load is microcoded on
// x87 and bounded the products' loop; two 64-bit loads and one addition cost far less.
struct Split {
  double hi;
  double lo;
};

Split SplitOf(Extended x) {
  const double hi = static_cast<double>(x);
  return {hi, static_cast<double>(x - static_cast<Extended>(hi))};
}

Extended Join(Split s) {
  return static_cast<Extended>(s.hi) + static_cast<Extended>(s.lo);
}

// The deviations of one security over the periods, split.
struct SplitRows {
  std::size_t length = 0;
  std::unique_ptr<Split[]> values;
  const Split* Row(std::size_t i) const { return values.get() + i * length; }
};

Extended Dot(const Split* a, const Split* b, std::size_t length) {
  Extended sum = 0;
  for (std::size_t t = 0; t < length; ++t) sum += Join(a[t]) * Join(b[t]);
  return sum;
}

// Row i with rows j to j + 3 at once: row i is joined once for four sums, each summed in
// period order as a single running sum.
void DotFour(const SplitRows& rows, std::size_t i, std::size_t j, Extended divisor,
             SeriesMatrix& out) {
  const Split* a = rows.Row(i);
  const Split* b0 = rows.Row(j);
  const Split* b1 = rows.Row(j + 1);
  const Split* b2 = rows.Row(j + 2);
  const Split* b3 = rows.Row(j + 3);
  Extended s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (std::size_t t = 0; t < rows.length; ++t) {
    const Extended x = Join(a[t]);
    s0 += x * Join(b0[t]);
    s1 += x * Join(b1[t]);
    s2 += x * Join(b2[t]);
    s3 += x * Join(b3[t]);
  }
  out(i, j) = s0 / divisor;
  out(i, j + 1) = s1 / divisor;
  out(i, j + 2) = s2 / divisor;
  out(i, j + 3) = s3 / divisor;
}

// The products by full 80-bit loads, for deviations beyond the double range, where a split
// would not be exact.
Extended Dot(const Extended* a, const Extended* b, std::size_t length) {
  Extended sum = 0;
  for (std::size_t t = 0; t < length; ++t) sum += a[t] * b[t];
  return sum;
}

// Within the double range with room for the low part: zero, or a size from 2^-960 to 2^1000.
bool WithinDoubleRange(Extended x) {
  constexpr Extended kLargest = 0x1p1000L;
  constexpr Extended kSmallest = 0x1p-960L;
  const Extended size = x < 0 ? -x : x;
  return size == 0 || (size >= kSmallest && size <= kLargest);
}

}  // namespace

SeriesMatrix Deviations(const SeriesMatrix& returns, const std::vector<Extended>& mean) {
  SeriesMatrix deviations(returns.rows, returns.columns);
  for (std::size_t t = 0; t < returns.rows; ++t) {
    for (std::size_t i = 0; i < returns.columns; ++i) deviations(t, i) = returns(t, i) - mean[i];
  }
  return deviations;
}

SampleMoments ComputeSampleMoments(const SeriesMatrix& returns) {
  const std::size_t n = returns.columns;
  const auto periods = static_cast<Extended>(returns.rows);
  SampleMoments moments;
  moments.mean.assign(n, 0);
  for (std::size_t t = 0; t < returns.rows; ++t) {
    for (std::size_t i = 0; i < n; ++i) moments.mean[i] += returns(t, i);
  }
  for (Extended& m : moments.mean) m /= periods;

  // Deviations by security (N x T), so that each covariance is a dot product of two
  // contiguous rows summed in registers: 80-bit loads and stores to memory are slow. They
  // are made a block of dates at a time, so that the rows being written stay in cache, and
  // stored split, never zeroed first.
  const std::size_t length = returns.rows;
  SplitRows split{length, std::make_unique_for_overwrite<Split[]>(n * length)};
  bool splitExact = true;
  constexpr std::size_t kBlock = 64;
  for (std::size_t first = 0; first < length; first += kBlock) {
    const std::size_t last = std::min(length, first + kBlock);
    for (std::size_t i = 0; i < n; ++i) {
      Split* const row = split.values.get() + i * length;
      for (std::size_t t = first; t < last; ++t) {
        const Extended deviation = returns(t, i) - moments.mean[i];
        splitExact = splitExact && WithinDoubleRange(deviation);
        row[t] = SplitOf(deviation);
      }
    }
  }
  moments.covariance = SeriesMatrix(n, n);
  if (splitExact) {
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = i;
      for (; j + 4 <= n; j += 4) DotFour(split, i, j, periods - 1, moments.covariance);
      for (; j < n; ++j) {
        moments.covariance(i, j) = Dot(split.Row(i), split.Row(j), length) / (periods - 1);
      }
    }
  } else {
    SeriesMatrix bySecurity(n, length);
    for (std::size_t t = 0; t < length; ++t) {
      for (std::size_t i = 0; i < n; ++i) bySecurity(i, t) = returns(t, i) - moments.mean[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i; j < n; ++j) {
        moments.covariance(i, j) =
            Dot(bySecurity.Row(i), bySecurity.Row(j), length) / (periods - 1);
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) moments.covariance(i, j) = moments.covariance(j, i);
  }
  return moments;
}

}  // namespace kelvora
