#include "estimate/EstimateProblem.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "estimate/Frequency.h"
#include "estimate/FullPrecisionText.h"
#include "estimate/LedoitWolf.h"
#include "estimate/SampleMoments.h"

namespace kelvora {

namespace {

std::string DaysText(double days) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", days);
  return buffer;
}

int PeriodsPerYear(const PriceHistory& history, const EstimateOptions& options,
                   EstimateReport& report) {
  if (options.periodsPerYear) {
    if (*options.periodsPerYear < 1) {
      throw EEstimateError(EstimateStatus::BadOption, 0, 0,
                           "Число периодов в году должно быть не меньше 1, а не " +
                               std::to_string(*options.periodsPerYear));
    }
    return *options.periodsPerYear;
  }
  if (!history.HasDates()) {
    throw EEstimateError(EstimateStatus::UnknownFrequency, 0, 0,
                         "В таблице нет дат: укажите число периодов в году "
                         "(252 — дни, 52 — недели, 12 — месяцы, 1 — годы)");
  }
  const std::optional<int> detected = PeriodsPerYearFromDates(history.days);
  if (!detected) {
    throw EEstimateError(EstimateStatus::UnknownFrequency, 0, 1,
                         "По датам не определить число периодов в году (медианный шаг " +
                             DaysText(MedianSpacingDays(history.days)) +
                             " дн.): укажите его (252 — дни, 52 — недели, 12 — месяцы, 1 — годы)");
  }
  report.periodsDetected = true;
  return *detected;
}

void CheckCount(const PriceHistory& history) {
  if (history.SecurityCount() <= static_cast<std::size_t>(kMaxFileSecurities)) return;
  throw EEstimateError(EstimateStatus::TooManySecurities, 0, 0,
                       "В таблице " + std::to_string(history.SecurityCount()) + " бумаг, больше " +
                           std::to_string(kMaxFileSecurities));
}

// A variance must be a normal number: one that underflowed to zero (returns near 1e-3000) or
// lost its precision as a subnormal says nothing about the risk. The column named is the one
// whose own moments leave the range, else, for a covariance or the shrinkage that did, the one
// of the extreme variance among those involved.
void CheckInRange(const PriceHistory& history, const std::vector<Extended>& mean,
                  const SeriesMatrix& covariance) {
  const std::size_t n = mean.size();
  std::optional<std::size_t> column;
  for (std::size_t s = 0; s < n && !column; ++s) {
    const Extended variance = covariance(s, s);
    if (!std::isfinite(mean[s]) || !std::isnormal(variance) || variance < 0) column = s;
  }
  for (std::size_t i = 0; i < n && !column; ++i) {
    for (std::size_t j = 0; j < n && !column; ++j) {
      if (std::isfinite(covariance(i, j))) continue;
      const auto extremity = [&](std::size_t k) { return std::abs(std::ilogb(covariance(k, k))); };
      column = extremity(i) >= extremity(j) ? i : j;
    }
  }
  if (!column) return;
  std::string text = history.ColumnText(*column);
  // The sentence starts with the column: "Столбец 3 («B»)".
  text.replace(0, std::string_view("с").size(), "С");
  throw EEstimateError(EstimateStatus::OutOfRange, 0,
                       static_cast<int>(*column) + history.firstValueField,
                       text +
                           ": среднее или ковариации доходностей выходят за пределы чисел "
                           "(по модулю примерно от 1e-4931 до 1e4932)");
}

// Each security's newest price given (an order is made at today's prices): the last row's,
// or, where that cell is empty, the newest above it.
std::vector<std::string> LastPrices(const PriceHistory& history, const EstimateOptions& options) {
  std::vector<std::string> prices(history.SecurityCount());
  for (std::size_t k = 0; k < prices.size(); ++k) {
    for (std::size_t row = history.RowCount(); row-- > 0;) {
      const Extended price = history.values(row, k);
      if (std::isnan(price)) continue;
      prices[k] = FullPrecisionText(price, options.separator);
      break;
    }
  }
  return prices;
}

// Scales the covariance in place: at a few thousand securities a copy would be tens of MB.
Problem ProblemOf(const PriceHistory& history, const SampleMoments& moments,
                  SeriesMatrix covariance, int periodsPerYear, const EstimateOptions& options) {
  const std::size_t n = history.SecurityCount();
  const auto annual = static_cast<Extended>(periodsPerYear);
  std::vector<Extended> mean(n);
  for (std::size_t k = 0; k < n; ++k) mean[k] = moments.mean[k] * annual;
  for (Extended& value : covariance.values) value *= annual;
  CheckInRange(history, mean, covariance);

  Problem problem = Problem::WithCount(static_cast<int>(n));
  problem.targetReturn = options.targetReturn;
  problem.names = history.names;
  if (options.values == ValueKind::Prices) problem.order.prices = LastPrices(history, options);
  // The matrix is symmetric to the bit, so each text below the diagonal is a copy of the one
  // above: the shortest text of an 80-bit value is the dearest step of the whole import.
  for (std::size_t k = 0; k < n; ++k) {
    problem.returns[k] = FullPrecisionText(mean[k], options.separator);
    for (std::size_t j = 0; j < n; ++j) {
      const int first = static_cast<int>(j) + 1;
      const int second = static_cast<int>(k) + 1;
      problem.CovCell(first, second) = j < k && covariance(k, j) == covariance(j, k)
                                           ? problem.CovCell(second, first)
                                           : FullPrecisionText(covariance(k, j), options.separator);
    }
  }
  return problem;
}

// The sample covariance of T returns has rank at most T - 1; with no more returns than
// securities it is singular, and shrinkage with a positive intensity is what mends it.
bool Singular(const EstimateReport& report) {
  const bool shrunk = report.shrinkageIntensity && *report.shrinkageIntensity > 0;
  return !shrunk && report.periods <= static_cast<std::size_t>(report.count);
}

EstimateResult Estimate(const PriceHistory& history, const EstimateOptions& options) {
  CheckCount(history);
  EstimateResult result;
  EstimateReport& report = result.report;
  // The returns first: a history too short for any estimate says so before its dates are
  // asked for a frequency they cannot give.
  const ReturnSeries series = ComputeReturns(history, options.values, options.returns);
  report.periodsPerYear = PeriodsPerYear(history, options, report);
  SampleMoments moments = ComputeSampleMoments(series.returns);

  report.count = static_cast<int>(history.SecurityCount());
  report.dates = history.RowCount();
  report.droppedDates = series.droppedDates;
  report.intradayDropped = history.intradayDropped;
  report.periods = series.returns.rows;
  report.firstDate = history.dateTexts[series.firstRow];
  report.lastDate = history.dateTexts[series.lastRow];
  report.reversed = history.reversed;
  if (options.shrink) {
    ShrunkCovariance shrunk = ShrinkToConstantCorrelation(series.returns, moments);
    report.shrinkageIntensity = shrunk.intensity;
    result.problem =
        ProblemOf(history, moments, std::move(shrunk.covariance), report.periodsPerYear, options);
  } else {
    result.problem =
        ProblemOf(history, moments, std::move(moments.covariance), report.periodsPerYear, options);
  }
  report.singular = Singular(report);
  return result;
}

EstimateResult Failure(const EEstimateError& error) {
  EstimateResult result;
  result.status = error.Status();
  result.message = error.what();
  result.line = error.Line();
  result.column = error.Column();
  return result;
}

}  // namespace

EstimateResult EstimateProblem(const PriceHistory& history, const EstimateOptions& options) {
  try {
    return Estimate(history, options);
  } catch (const EEstimateError& error) {
    return Failure(error);
  }
}

EstimateResult EstimateProblem(std::string_view csvText, const EstimateOptions& options) {
  try {
    return Estimate(ReadPriceHistory(csvText), options);
  } catch (const EEstimateError& error) {
    return Failure(error);
  }
}

std::string SingularCovarianceText(const EstimateReport& report) {
  return "ковариационная матрица вырождена: по " + std::to_string(report.periods) +
         " доходностям её ранг не больше " + std::to_string(report.periods - 1) + ", а бумаг " +
         std::to_string(report.count) + ", и риск по ней вышел бы ложно близким к нулю";
}

}  // namespace kelvora
