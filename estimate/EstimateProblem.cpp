#include "estimate/EstimateProblem.h"

#include <cstdio>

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

Problem ProblemOf(const PriceHistory& history, const SampleMoments& moments,
                  const SeriesMatrix& covariance, int periodsPerYear,
                  const EstimateOptions& options) {
  const auto n = static_cast<int>(history.SecurityCount());
  const auto annual = static_cast<Extended>(periodsPerYear);
  Problem problem = Problem::WithCount(n);
  problem.targetReturn = options.targetReturn;
  problem.names = history.names;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    problem.returns[k] = FullPrecisionText(moments.mean[k] * annual, options.separator);
    for (int j = 1; j <= n; ++j) {
      problem.CovCell(j, i) = FullPrecisionText(
          covariance(k, static_cast<std::size_t>(j - 1)) * annual, options.separator);
    }
  }
  return problem;
}

EstimateResult Estimate(const PriceHistory& history, const EstimateOptions& options) {
  CheckCount(history);
  EstimateResult result;
  EstimateReport& report = result.report;
  report.periodsPerYear = PeriodsPerYear(history, options, report);
  const ReturnSeries series = ComputeReturns(history, options.values, options.returns);
  const SampleMoments moments = ComputeSampleMoments(series.returns);

  report.count = static_cast<int>(history.SecurityCount());
  report.dates = history.RowCount();
  report.droppedDates = series.droppedDates;
  report.periods = series.returns.rows;
  report.firstDate = history.dateTexts[series.firstRow];
  report.lastDate = history.dateTexts[series.lastRow];
  report.reversed = history.reversed;
  if (options.shrink) {
    const ShrunkCovariance shrunk = ShrinkToConstantCorrelation(series.returns, moments);
    report.shrinkageIntensity = shrunk.intensity;
    result.problem = ProblemOf(history, moments, shrunk.covariance, report.periodsPerYear, options);
  } else {
    result.problem =
        ProblemOf(history, moments, moments.covariance, report.periodsPerYear, options);
  }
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

}  // namespace kelvora
