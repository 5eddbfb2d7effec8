#include "backtest/BacktestHistory.h"

#include "estimate/ReturnSeries.h"

namespace kelvora {

BacktestHistory BacktestHistoryOf(const PriceHistory& history, const EstimateOptions& options) {
  BacktestHistory result;
  // The estimate of the whole history checks every value and finds the periods per year.
  result.check = EstimateProblem(history, options);
  if (result.check.status != EstimateStatus::Estimated) return result;
  result.periodsPerYear = result.check.report.periodsPerYear;
  ReturnSeries estimation = ComputeReturns(history, options.values, options.returns);
  ReturnSeries growth = ComputeReturns(history, options.values, ReturnKind::Simple);
  for (const std::size_t row : estimation.endRows) result.dates.push_back(history.dateTexts[row]);
  result.input.estimation = std::move(estimation.returns);
  result.input.growth = std::move(growth.returns);
  return result;
}

}  // namespace kelvora
