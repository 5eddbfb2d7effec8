#pragma once

// What kelvora-backtest prints for a finished backtest, in the form asked for.

#include <string>
#include <vector>

#include "backtest/Backtest.h"
#include "cli/ResultOutput.h"

namespace kelvora {

struct BacktestReport {
  const BacktestResult* result = nullptr;
  const BacktestOptions* options = nullptr;
  // Per return, the date ending its period (empty texts without dates); the securities' names
  // (none without a header).
  const std::vector<std::string>* dates = nullptr;
  const std::vector<std::string>* names = nullptr;
  std::size_t securities = 0;
};

// Returns the whole output:
//   Text  '#' lines of the settings, then per rule its statistics in Russian words, the
//         held-over decisions and the mean promised and realised risks;
//   Tsv   a header "date<TAB>rule..." and a row per period from the first decision on, the
//         values as RawNumberText (the first row 1);
//   Json  {"settings": {...}, "names": [...] or null, "dates": [...] or null, "rules": [{"rule",
//          "values", statistics, "periods": [...]}, ...]}; a value that is not finite null.
std::string BacktestOutputText(const BacktestReport& report, ResultOutputFormat format);

}  // namespace kelvora
