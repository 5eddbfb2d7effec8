#pragma once

// A table as spreadsheets and brokers write it (CSV): rows of fields split at one delimiter,
// ';', tab or ',' (detected), fields optionally in double quotes ("" inside quotes is one
// quote; a quoted field may hold the delimiter and line breaks), a byte-order mark at the
// start, LF, CRLF or CR line ends. Numbers in such tables use a decimal comma or point; ',' is
// taken as the delimiter only when the numbers use a point.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

// A table that cannot be read; the message names the line (from 1) and the field (from 1).
class ECsvError : public std::runtime_error {
 public:
  ECsvError(std::int64_t line, int field, const std::string& what);
  std::int64_t Line() const { return line_; }
  int Field() const { return field_; }

 private:
  std::int64_t line_;
  int field_;
};

struct CsvRow {
  // The line on which the row starts, from 1.
  std::int64_t line = 0;
  // Fields as written, quotes removed, spaces around an unquoted field kept; trailing empty
  // fields dropped unless written as "" (spreadsheets pad short rows with empty cells).
  std::vector<std::string> fields;
};

struct CsvTable {
  char delimiter = ';';
  // Rows with at least one field left, in order.
  std::vector<CsvRow> rows;
};

// Expects: the whole text of a file. Returns: its rows, the delimiter detected from the
// first rows: of ';', tab and ',' one whose quotes fit (no broken quote, no quote inside an
// unquoted field), then the one that splits the most of them into more than one field, then
// the one that gives the most of them the same number of fields, then the first in that
// order. ',' is a candidate only when no field of the rows split at ';' or tab reads as a
// number with a decimal comma.
// Fails: ECsvError for an unterminated quote or text after a closing quote.
CsvTable ReadCsvTable(std::string_view text);

// A number field as written in a spreadsheet: surrounding spaces trimmed, a decimal comma or
// point. Returns the text with its decimal mark replaced by `separator`, or nothing when it
// is not a number in either form (ReadWrittenNumber decides).
std::optional<std::string> CsvNumberText(std::string_view field, char separator);
// The value of such a number field, or nothing when CsvNumberText finds no number in it.
std::optional<Extended> CsvNumber(std::string_view field);

// Writes one row: fields joined by `delimiter`, each quoted when it is empty (so that a
// trailing one survives reading) or holds the delimiter, a quote, or a line break; ends with
// CRLF, as spreadsheets write.
std::string CsvLine(const std::vector<std::string>& fields, char delimiter);

}  // namespace kelvora
