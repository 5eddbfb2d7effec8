#pragma once

// A backtest's input from a price history, read and checked as kelvora-estimate reads it:
// the same failures with the same messages, the same periods per year.

#include <string>
#include <vector>

#include "backtest/Backtest.h"
#include "estimate/EstimateProblem.h"
#include "estimate/PriceHistory.h"

namespace kelvora {

struct BacktestHistory {
  // Estimated when usable; otherwise the estimate's status, message and place.
  EstimateResult check;
  BacktestInput input;
  // Per return, the date of the value that ends its period (empty texts without dates).
  std::vector<std::string> dates;
  int periodsPerYear = 0;
};

// Expects: a history read by ReadPriceHistory; `options` as for EstimateProblem (its target
// and separator unused). Returns the returns to estimate from (simple or log from prices, or
// the values given), the simple returns the holdings grow by (the values given, for returns),
// and each return's date. Never throws but std::bad_alloc.
BacktestHistory BacktestHistoryOf(const PriceHistory& history, const EstimateOptions& options);

}  // namespace kelvora
