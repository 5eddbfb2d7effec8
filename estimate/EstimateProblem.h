#pragma once

// A mean-variance problem estimated from a price history: expected returns as the annualised
// mean of per-period returns, covariances as the annualised sample covariance (divisor T - 1),
// optionally shrunk toward the constant-correlation target (estimate/LedoitWolf.h).
//   mu = mean x periods per year,  Sigma = covariance x periods per year.
// Never throws: every failure comes back as the status and Russian message of the result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "estimate/EstimateError.h"
#include "estimate/PriceHistory.h"
#include "estimate/ReturnSeries.h"
#include "platform/Extended.h"
#include "problem/Problem.h"

namespace kelvora {

struct EstimateOptions {
  ValueKind values = ValueKind::Prices;
  // Applies to prices only.
  ReturnKind returns = ReturnKind::Simple;
  // Periods per year; detected from the dates when not given (estimate/Frequency.h).
  std::optional<int> periodsPerYear;
  bool shrink = false;
  // The problem's target return text, kept as given.
  std::string targetReturn = "0";
  // The decimal mark of the written numbers (the window passes DecimalSeparator()).
  char separator = '.';
};

// What the estimate was made from, for the window to show and the command to print.
struct EstimateReport {
  // Securities.
  int count = 0;
  // Rows of values read, rows left out for an empty cell, returns used (T).
  std::size_t dates = 0;
  std::size_t droppedDates = 0;
  std::size_t periods = 0;
  // Rows left out as earlier prices of the same day (estimate/PriceHistory.h).
  std::size_t intradayDropped = 0;
  // The first and last dates used, as written, oldest first; empty without a date column.
  std::string firstDate;
  std::string lastDate;
  // The file listed the newest date first.
  bool reversed = false;
  // Periods per year used, and whether they came from the dates.
  int periodsPerYear = 0;
  bool periodsDetected = false;
  // The shrinkage intensity in [0, 1], when shrinkage was asked for.
  std::optional<Extended> shrinkageIntensity;
  // No more returns than securities and no shrinkage: the covariance matrix is singular.
  bool singular = false;
};

struct EstimateResult {
  EstimateStatus status = EstimateStatus::Estimated;
  // Empty when estimated; else a Russian message naming the row and column where it can.
  std::string message;
  // The file line (from 1) and field (from 1) the failure refers to; 0 when none.
  std::int64_t line = 0;
  int column = 0;
  // When estimated: N, the names from the header (none without one), every return and
  // covariance as its full-precision text, the target as given, and from a history of prices
  // each security's newest price (of the last row, or the newest above an empty cell).
  Problem problem;
  EstimateReport report;
};

// Expects: a history read by ReadPriceHistory (the window reads it once, then estimates
// again whenever a choice changes). Returns the problem, or the status and message of
// TooFewDates, NonPositivePrice, ReturnBelowTotalLoss, IntradayReturns, ConstantColumn,
// OutOfRange (a return, mean or covariance beyond the range of numbers, or a variance that
// underflowed), UnknownFrequency, TooManySecurities or BadOption. N is checked against the
// command's bound (kMaxFileSecurities); the window applies its own.
EstimateResult EstimateProblem(const PriceHistory& history, const EstimateOptions& options);

// The same from the whole text of a CSV file; the reading failures of ReadPriceHistory come
// back as results too.
EstimateResult EstimateProblem(std::string_view csvText, const EstimateOptions& options);

// "ковариационная матрица вырождена: …" for a report with `singular` set; each place adds how
// to mend it in its own terms (the command's option, the window's choice).
std::string SingularCovarianceText(const EstimateReport& report);

}  // namespace kelvora
