#pragma once

// Per-period returns of a history. A row with an empty cell is left out for every security
// (listwise); from prices, the return then spans the gap from the row before to the row
// after.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "estimate/PriceHistory.h"
#include "estimate/SeriesMatrix.h"

namespace kelvora {

// What the value cells hold.
enum class ValueKind : std::uint8_t { Prices, Returns };
// How prices become returns: p[t]/p[t-1] - 1, or ln(p[t]/p[t-1]).
enum class ReturnKind : std::uint8_t { Simple, Log };

struct ReturnSeries {
  // T x N returns, oldest first.
  SeriesMatrix returns;
  // Rows of the history left out for an empty cell.
  std::size_t droppedDates = 0;
  // The first and last history rows used (for the date range); equal to 0 when none.
  std::size_t firstRow = 0;
  std::size_t lastRow = 0;
  // Per return, the history row of the value that ends its period (for its date).
  std::vector<std::size_t> endRows;
};

// Expects: a history read by ReadPriceHistory. `kind` applies to prices only; values that are
// already returns are taken as they are.
// Returns: the returns, at least two rows, no column constant.
// Fails: EEstimateError NonPositivePrice (a price of zero or below, naming its cell; checked
// in dropped rows too), ReturnBelowTotalLoss (a value of returns below -1, likewise),
// IntradayReturns (returns of several rows of one day), OutOfRange (a price ratio beyond the
// range of numbers, naming its cell), TooFewDates (fewer than two returns left), ConstantColumn (a
// security whose returns are all equal, which makes the covariance matrix singular).
ReturnSeries ComputeReturns(const PriceHistory& history, ValueKind values, ReturnKind kind);

}  // namespace kelvora
