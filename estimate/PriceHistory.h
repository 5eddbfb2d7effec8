#pragma once

// A price history read from a CSV table: an optional header row of security names, an
// optional first column of dates, then one column of values per security. Rows come out
// oldest first whatever order the file had.
//
// The first row is the header when one of its fields is neither empty, nor a number, nor (in
// the first column) a date. The first column holds dates when the first non-empty field of
// it below the header is not a number; every field of it must then be a date (estimate/DateText.h)
// and the dates must run strictly up or strictly down. Rows of one day are allowed when their
// dates carry a time of day ("2024-01-02 10:30"): of them only the last in time (the day's
// closing price) is kept. An empty value cell is a missing value; a row shorter than the header
// has missing values at its end. The numbers of one column must share their decimal mark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "estimate/SeriesMatrix.h"
#include "problem/CsvTable.h"

namespace kelvora {

struct PriceHistory {
  // One name per security, from the header row with surrounding spaces trimmed; empty when
  // the file has no header row.
  std::vector<std::string> names;
  // Per row, oldest first: the date as written (empty texts without a date column), its day
  // number (empty without a date column) and the file line it came from.
  std::vector<std::string> dateTexts;
  std::vector<std::int64_t> days;
  std::vector<std::int64_t> lines;
  // True when the file listed the newest date first.
  bool reversed = false;
  // Rows left out as earlier prices of a day with a later row, and the first of their lines.
  std::size_t intradayDropped = 0;
  std::int64_t firstIntradayLine = 0;
  // The first file field (from 1) that holds a value: 2 after a date column, else 1.
  int firstValueField = 1;
  // rows x securities, oldest row first; NaN marks an empty cell.
  SeriesMatrix values;

  bool HasDates() const { return !days.empty(); }
  std::size_t SecurityCount() const { return values.columns; }
  std::size_t RowCount() const { return values.rows; }
  // "столбец 3 («SBER»)": the file column of a security, for messages.
  std::string ColumnText(std::size_t security) const;
};

// Expects: a table read by ReadCsvTable. Returns: its history, rows oldest first.
// Fails: EEstimateError (NoData, TooFewSecurities, ExtraField, NotANumber, MixedDecimalMarks,
// BadDate, DatesOutOfOrder) naming the file line and column.
PriceHistory ReadPriceHistory(const CsvTable& table);

// The same from the whole text of a file; a broken CSV fails with UnreadableTable.
PriceHistory ReadPriceHistory(std::string_view text);

// "Строка 5, столбец 3 («SBER»)" for messages about one cell.
std::string CellText(const PriceHistory& history, std::int64_t line, std::size_t security);

}  // namespace kelvora
