/*
 * Turns pasted text into a rectangular block of number texts. Lines splits the text into lines and
 * trims blank ones, SplitOf picks one field split for the whole text, Fields cuts each line, and
 * CellText checks each field. ParseTextBlock fixes the column count from the first line. It stops
 * at the first row of another width or the first field that is not a number, and clears the block.
 * TextBlockErrorText turns that result into the user's message.
 */
#include "problem/TextBlock.h"

#include <optional>

#include "platform/NumberText.h"
#include "problem/Blanks.h"
#include "problem/CsvTable.h"
#include "problem/QuotedText.h"

namespace kelvora {

namespace {

enum class FieldSplit { Tabs, Semicolons, Spaces };

// The lines of the text without their line ends, blank lines at either end dropped.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // A CRLF pair counts as one line end, so "1\r\n2" gives two lines rather than three with an
    // empty one between.
    const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  while (!lines.empty() && IsBlank(lines.back())) lines.pop_back();
  std::size_t first = 0;
  while (first < lines.size() && IsBlank(lines[first])) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  return lines;
}

FieldSplit SplitOf(std::string_view text) {
  // Judged over the whole text, not per line: a single tab anywhere makes every line split at
  // tabs.
  if (text.find('\t') != std::string_view::npos) return FieldSplit::Tabs;
  if (text.find(';') != std::string_view::npos) return FieldSplit::Semicolons;
  return FieldSplit::Spaces;
}

std::vector<std::string_view> Fields(std::string_view line, FieldSplit split) {
  std::vector<std::string_view> fields;
  // A blank line is one empty field, so in a one-column block it reads as an empty cell, and in a
  // wider block it gives a ShortRow.
  if (IsBlank(line)) return {std::string_view()};
  if (split == FieldSplit::Spaces) {
    // Runs of spaces count as one separator, and leading or trailing spaces make no field: "  1  2
    // " gives "1" and "2".
    std::size_t at = line.find_first_not_of(' ');
    while (at != std::string_view::npos) {
      const std::size_t end = line.find(' ', at);
      fields.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
      at = end == std::string_view::npos ? end : line.find_first_not_of(' ', end);
    }
    return fields;
  }
  const char delimiter = split == FieldSplit::Tabs ? '\t' : ';';
  // Here every delimiter splits, so "1;;2;" gives four fields, the second and the last empty.
  for (;;) {
    const std::size_t end = line.find(delimiter);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

std::optional<std::string> CellText(std::string_view field, char separator) {
  // Blank fields become empty cells rather than errors; any other field must pass CsvNumberText,
  // and an empty optional from it means NotANumber.
  if (IsBlank(field)) return std::string();
  return CsvNumberText(field, separator);
}

}  // namespace

TextBlockResult ParseTextBlock(std::string_view text, char separator) {
  TextBlockResult result;
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty()) return result;
  const FieldSplit split = SplitOf(text);
  TextBlock& block = result.block;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const std::vector<std::string_view> fields = Fields(lines[r], split);
    const int row = static_cast<int>(r) + 1;
    if (r == 0) {
      block.columns = static_cast<int>(fields.size());
      block.cells.reserve(lines.size() * fields.size());
    } else if (fields.size() != static_cast<std::size_t>(block.columns)) {
      const bool isShort = fields.size() < static_cast<std::size_t>(block.columns);
      // A short row reports its first missing field: 2 fields in a 3-column block give column 3. A
      // long row reports its first extra field: 4 fields give column 4, with fields[3] as the
      // text.
      const std::size_t column = isShort ? fields.size() : static_cast<std::size_t>(block.columns);
      result.status = isShort ? TextBlockStatus::ShortRow : TextBlockStatus::LongRow;
      result.field = {row, static_cast<int>(column) + 1,
                      isShort ? std::string() : std::string(fields[column])};
      // A failed result never carries a partial block.
      result.block = {};
      return result;
    }
    for (std::size_t c = 0; c < fields.size(); ++c) {
      std::optional<std::string> cell = CellText(fields[c], separator);
      if (!cell) {
        result.status = TextBlockStatus::NotANumber;
        result.field = {row, static_cast<int>(c) + 1, std::string(fields[c])};
        result.block = {};
        return result;
      }
      block.cells.push_back(std::move(*cell));
    }
  }
  block.rows = static_cast<int>(lines.size());
  result.status = TextBlockStatus::Read;
  return result;
}

std::string TextBlockErrorText(const TextBlockResult& result) {
  const TextBlockField& field = result.field;
  const std::string where =
      "строка " + std::to_string(field.row) + ", столбец " + std::to_string(field.column);
  switch (result.status) {
    case TextBlockStatus::Read:
      return {};
    case TextBlockStatus::Empty:
      return "В буфере обмена нет чисел для вставки.";
    case TextBlockStatus::NotANumber:
      // The raw field is tried as a written number with '.'. When that reports OutOfRange, the
      // message speaks of the range instead of calling the field not a number.
      if (ReadWrittenNumber(field.text, '.').status == TFloatText::OutOfRange)
        return "Вставляемый блок: " + where + ": число " + QuotedText(field.text) +
               " вне допустимого диапазона.";
      return "Вставляемый блок: " + where + ": " + QuotedText(field.text) + " не число.";
    case TextBlockStatus::ShortRow:
      return "Вставляемый блок не прямоугольный: " + where +
             ": в строке меньше полей, чем в первой.";
    case TextBlockStatus::LongRow:
      return "Вставляемый блок не прямоугольный: " + where + ": лишнее поле " +
             QuotedText(field.text) + ", в первой строке полей меньше.";
  }
  return {};
}

}  // namespace kelvora
