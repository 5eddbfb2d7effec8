#pragma once

// Why a price history gives no problem. The readers and the estimation throw EEstimateError;
// EstimateProblem turns it into the status and message of its result.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kelvora {

enum class EstimateStatus : std::uint8_t {
  Estimated,
  UnreadableTable,       // the CSV itself is broken (an unterminated quote and the like)
  NoData,                // no rows, or a header without rows
  TooFewSecurities,      // fewer than two value columns
  TooManySecurities,     // more than the command accepts
  ExtraField,            // a row longer than the header
  NotANumber,            // a value cell that is neither empty nor a number
  MixedDecimalMarks,     // a column with a decimal comma in one cell and a point in another
  BadDate,               // a cell of the date column that is not a date
  DatesOutOfOrder,       // dates neither strictly rising nor strictly falling
  NonPositivePrice,      // a price of zero or below
  ReturnBelowTotalLoss,  // a return below -100% (a value of --returns below -1)
  IntradayReturns,       // returns given for several times of one day
  TooFewDates,           // too few complete rows left for a sample covariance
  ConstantColumn,        // a security whose returns never change
  OutOfRange,            // a return or a moment beyond the range of extended numbers
  UnknownFrequency,      // no dates, or a spacing that is none of 252/52/12/1, and none given
  BadOption,             // an option out of range (periods per year below 1)
};

// A failure with the place it refers to: the file line (from 1; 0 when no single line) and
// the field of that line (from 1; 0 when no single column).
class EEstimateError : public std::runtime_error {
 public:
  EEstimateError(EstimateStatus status, std::int64_t line, int column, const std::string& what)
      : std::runtime_error(what), status_(status), line_(line), column_(column) {}
  EstimateStatus Status() const { return status_; }
  std::int64_t Line() const { return line_; }
  int Column() const { return column_; }

 private:
  EstimateStatus status_;
  std::int64_t line_;
  int column_;
};

}  // namespace kelvora
