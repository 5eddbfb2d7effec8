/*
 * Turns a parsed CSV table into a PriceHistory, oldest row first. It first decides from the rows
 * whether there is a header and whether there is a date column, and sets firstValueField. That
 * field must be set before any cell is read, because every cell check finds its field from it.
 * Cells are then read row by row, checking for extra fields and consistent decimal marks. Only
 * after all cells are read are the dates parsed and their order checked. Rows are then reversed if
 * the file ran newest first, and only then is each day cut down to its last row.
 */
#include "estimate/PriceHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "estimate/DateText.h"
#include "estimate/EstimateError.h"
#include "problem/Blanks.h"

namespace kelvora {

namespace {

constexpr const char* kDateForms = "даты пишутся как 2024-01-31, 31.01.2024 или 01/31/2024";

std::string Quoted(std::string_view text) {
  return "«" + std::string(text) + "»";
}

bool IsNumber(std::string_view field) {
  return CsvNumberText(field, '.').has_value();
}

// A row of only empty fields and numbers, with perhaps a date in the first field, is data. Any
// other text in any field makes the row a header.
bool IsHeader(const CsvRow& row) {
  for (std::size_t f = 0; f < row.fields.size(); ++f) {
    const std::string_view field = Trimmed(row.fields[f]);
    if (field.empty() || IsNumber(field)) continue;
    if (f == 0 && LooksLikeDate(field)) continue;
    return true;
  }
  return false;
}

// Decided by the first row whose first field is not empty, so that a missing first date
// is reported as such rather than turning the dates into a column of values.
bool HasDateColumn(const std::vector<CsvRow>& rows, std::size_t firstData) {
  // Rows with no fields are skipped. A first column that is empty in every row means there is no
  // date column.
  for (std::size_t r = firstData; r < rows.size(); ++r) {
    if (rows[r].fields.empty()) continue;
    const std::string_view first = Trimmed(rows[r].fields.front());
    if (!first.empty()) return !IsNumber(first);
  }
  return false;
}

// The value of one cell; NaN for an empty one.
Extended CellValue(const PriceHistory& history, const CsvRow& row, std::size_t security) {
  // The zero-based file field of a security. With a date column firstValueField is 2, so security
  // 0 reads field 1.
  const std::size_t field = security + static_cast<std::size_t>(history.firstValueField - 1);
  // A row shorter than the table gives missing values at its end.
  if (field >= row.fields.size()) return std::numeric_limits<Extended>::quiet_NaN();
  const std::string_view text = Trimmed(row.fields[field]);
  if (text.empty()) return std::numeric_limits<Extended>::quiet_NaN();
  if (const std::optional<Extended> number = CsvNumber(text)) return *number;
  throw EEstimateError(EstimateStatus::NotANumber, row.line, static_cast<int>(field) + 1,
                       CellText(history, row.line, security) + ": не число: " + Quoted(text));
}

// The first cell of a column written with a decimal mark, to hold the others to it.
struct FirstMark {
  char mark = 0;
  std::int64_t line = 0;
  std::string text;
};

constexpr const char* MarkName(char mark) {
  return mark == ',' ? "с десятичной запятой" : "с десятичной точкой";
}

// One spreadsheet writes every number with the same decimal mark. A column with a comma in
// one cell and a point in another was pasted together from two, or uses the comma to group
// thousands ("1,001" beside "998.50"), which would read as a decimal comma: either way its
// numbers cannot be trusted.
void CheckDecimalMark(const PriceHistory& history, const CsvRow& row, std::size_t security,
                      FirstMark& first) {
  const std::size_t field = security + static_cast<std::size_t>(history.firstValueField - 1);
  if (field >= row.fields.size()) return;
  const std::string_view text = Trimmed(row.fields[field]);
  std::size_t at = 0;
  while (at < text.size() && text[at] != ',' && text[at] != '.') ++at;
  if (at == text.size()) return;
  const char mark = text[at];
  if (first.mark == 0) {
    first = {mark, row.line, std::string(text)};
    return;
  }
  if (mark == first.mark) return;
  throw EEstimateError(
      EstimateStatus::MixedDecimalMarks, row.line, static_cast<int>(field) + 1,
      CellText(history, row.line, security) + ": " + Quoted(text) + " записано " + MarkName(mark) +
          ", а " + Quoted(first.text) + " в строке " + std::to_string(first.line) + " — " +
          MarkName(first.mark) +
          "; у чисел одной таблицы десятичный знак один: если знак здесь отделяет тысячи, "
          "уберите его");
}

void CheckNoExtraFields(const PriceHistory& history, const CsvRow& row) {
  // The date column plus one field per security. Fields past this width are tolerated only when
  // blank.
  const std::size_t width =
      history.SecurityCount() + static_cast<std::size_t>(history.firstValueField - 1);
  for (std::size_t f = width; f < row.fields.size(); ++f) {
    if (IsBlank(row.fields[f])) continue;
    throw EEstimateError(EstimateStatus::ExtraField, row.line, static_cast<int>(f) + 1,
                         "Строка " + std::to_string(row.line) + ", столбец " +
                             std::to_string(f + 1) + ": лишнее значение " +
                             Quoted(Trimmed(row.fields[f])) + ": бумаг в таблице " +
                             std::to_string(history.SecurityCount()));
  }
}

[[noreturn]] void ThrowBadDate(const std::vector<std::int64_t>& lines,
                               const std::vector<std::string>& texts, std::size_t k) {
  throw EEstimateError(EstimateStatus::BadDate, lines[k], 1,
                       "Строка " + std::to_string(lines[k]) + ", столбец 1: не дата или дата " +
                           "не в том виде, что в первой строке: " + Quoted(texts[k]) + "; " +
                           kDateForms);
}

// ReadDateColumn reads the whole column at once. When it gives nothing, each form that reads the
// first date is tried in turn on the later dates, and the first date it cannot read is reported.
std::vector<std::int64_t> ReadDays(const std::vector<std::string>& texts,
                                   const std::vector<std::int64_t>& lines) {
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  if (std::optional<std::vector<std::int64_t>> days = ReadDateColumn(views))
    return std::move(*days);
  // Name the first date that the first row's form cannot read.
  for (const DateForm form :
       {DateForm::YearMonthDay, DateForm::DayMonthYear, DateForm::MonthDayYear}) {
    if (!ReadDate(views.front(), form)) continue;
    for (std::size_t k = 1; k < views.size(); ++k) {
      if (!ReadDate(views[k], form)) ThrowBadDate(lines, texts, k);
    }
  }
  // Reached when none of the three forms reads the first date, so the first row is named.
  ThrowBadDate(lines, texts, 0);
}

// Rows of one day are allowed when both carry a time of day: prices taken during the day.
bool SameDayWithTimes(const PriceHistory& history, std::size_t k) {
  // Expects k >= 1. Both rows must carry a time; a time on only one of them is still a repeated
  // date.
  return history.days[k] == history.days[k - 1] && HasTimeOfDay(history.dateTexts[k]) &&
         HasTimeOfDay(history.dateTexts[k - 1]);
}

// Returns true when the days fall (newest first); throws where they break their order. The
// direction is set by the first two rows of different days.
bool CheckDateOrder(const PriceHistory& history) {
  const auto& days = history.days;
  bool falling = false;
  // If every row has the same day, the loop finds no pair and `falling` stays false.
  for (std::size_t k = 1; k < days.size(); ++k) {
    if (days[k] == days[k - 1]) continue;
    falling = days[k] < days[k - 1];
    break;
  }
  for (std::size_t k = 1; k < days.size(); ++k) {
    // The order is strict. Days 10 then 10 pass only with times on both rows; without them the
    // message says the date repeats. Days 10 then 9 in a rising table say the dates are out of
    // order.
    const bool inOrder = falling ? days[k] < days[k - 1] : days[k] > days[k - 1];
    if (inOrder || SameDayWithTimes(history, k)) continue;
    const std::string where = "Строка " + std::to_string(history.lines[k]) + ", столбец 1: ";
    const std::string what = days[k] == days[k - 1]
                                 ? "дата " + Quoted(history.dateTexts[k]) + " повторяется"
                                 : "даты идут не по порядку: " + Quoted(history.dateTexts[k]) +
                                       " после " + Quoted(history.dateTexts[k - 1]);
    throw EEstimateError(EstimateStatus::DatesOutOfOrder, history.lines[k], 1, where + what);
  }
  return falling;
}

// Rows oldest first: of several rows of one day only the last is kept, the day's closing
// price, so that the returns stay daily.
void KeepLastOfEachDay(PriceHistory& history) {
  // Compacts the rows in place. `kept` never exceeds `r`, so copying row r down to row kept never
  // overwrites a row not yet visited. This needs rows oldest first, so it must run after any
  // reversal.
  std::size_t kept = 0;
  for (std::size_t r = 0; r < history.RowCount(); ++r) {
    if (r + 1 < history.RowCount() && history.days[r + 1] == history.days[r]) {
      if (history.intradayDropped++ == 0) history.firstIntradayLine = history.lines[r];
      continue;
    }
    if (kept != r) {
      history.days[kept] = history.days[r];
      history.dateTexts[kept] = std::move(history.dateTexts[r]);
      history.lines[kept] = history.lines[r];
      std::copy_n(history.values.Row(r), history.SecurityCount(),
                  history.values.values.begin() +
                      static_cast<std::ptrdiff_t>(kept * history.SecurityCount()));
    }
    ++kept;
  }
  // Nothing was dropped, so the vectors already have the right length.
  if (kept == history.RowCount()) return;
  history.days.resize(kept);
  history.dateTexts.resize(kept);
  history.lines.resize(kept);
  history.values.values.resize(kept * history.SecurityCount());
  history.values.rows = kept;
}

template <typename T>
void ReverseRows(std::vector<T>& rows) {
  std::reverse(rows.begin(), rows.end());
}

void ReverseValues(SeriesMatrix& values) {
  // Swaps row top with row bottom - 1 until they meet. With 5 rows it swaps 0 with 4 and 1 with 3,
  // and row 2 stays in place.
  for (std::size_t top = 0, bottom = values.rows; top + 1 < bottom; ++top, --bottom) {
    std::swap_ranges(
        values.values.begin() + static_cast<std::ptrdiff_t>(top * values.columns),
        values.values.begin() + static_cast<std::ptrdiff_t>((top + 1) * values.columns),
        values.values.begin() + static_cast<std::ptrdiff_t>((bottom - 1) * values.columns));
  }
}

// With a header, its width sets the count. Without one, the widest data row does. A header
// "Date,A,B" with a date column gives 3 - 1 = 2.
std::size_t SecurityCountOf(const std::vector<CsvRow>& rows, std::size_t firstData, bool header,
                            std::size_t dateColumns) {
  std::size_t width = 0;
  if (header) {
    width = rows.front().fields.size();
  } else {
    for (std::size_t r = firstData; r < rows.size(); ++r)
      width = std::max(width, rows[r].fields.size());
  }
  return width > dateColumns ? width - dateColumns : 0;
}

}  // namespace

std::string PriceHistory::ColumnText(std::size_t security) const {
  std::string text =
      "столбец " + std::to_string(security + static_cast<std::size_t>(firstValueField));
  if (security < names.size() && !names[security].empty())
    text += " (" + Quoted(names[security]) + ")";
  return text;
}

std::string CellText(const PriceHistory& history, std::int64_t line, std::size_t security) {
  return "Строка " + std::to_string(line) + ", " + history.ColumnText(security);
}

PriceHistory ReadPriceHistory(const CsvTable& table) {
  const std::vector<CsvRow>& rows = table.rows;
  if (rows.empty()) throw EEstimateError(EstimateStatus::NoData, 0, 0, "Таблица пуста");
  const bool header = IsHeader(rows.front());
  const std::size_t firstData = header ? 1 : 0;
  if (firstData >= rows.size()) {
    throw EEstimateError(EstimateStatus::NoData, rows.front().line, 0,
                         "В таблице есть только строка заголовка, значений нет");
  }
  PriceHistory history;
  const bool dates = HasDateColumn(rows, firstData);
  history.firstValueField = dates ? 2 : 1;
  const std::size_t count = SecurityCountOf(rows, firstData, header, dates ? 1 : 0);
  // Also reached when the date column is the only column.
  if (count < 2) {
    throw EEstimateError(
        EstimateStatus::TooFewSecurities, rows.front().line, 0,
        "В таблице " + std::to_string(count) + " столбцов значений, нужно не меньше двух бумаг");
  }
  if (header) {
    for (std::size_t s = 0; s < count; ++s) {
      const std::size_t field = s + (dates ? 1 : 0);
      history.names.emplace_back(field < rows.front().fields.size()
                                     ? Trimmed(rows.front().fields[field])
                                     : std::string_view{});
    }
  }
  const std::size_t rowCount = rows.size() - firstData;
  // The matrix is sized before any row is read, because CheckNoExtraFields takes the security
  // count from its columns.
  history.values = SeriesMatrix(rowCount, count);
  std::vector<FirstMark> marks(count);
  for (std::size_t r = 0; r < rowCount; ++r) {
    const CsvRow& row = rows[firstData + r];
    history.lines.push_back(row.line);
    if (dates) history.dateTexts.emplace_back(row.fields.empty() ? "" : Trimmed(row.fields[0]));
    CheckNoExtraFields(history, row);
    for (std::size_t s = 0; s < count; ++s) {
      history.values(r, s) = CellValue(history, row, s);
      CheckDecimalMark(history, row, s, marks[s]);
    }
  }
  // Date errors are raised only after every cell has been read, so a bad number on a later row is
  // reported before a bad date on an earlier one.
  if (dates) {
    history.days = ReadDays(history.dateTexts, history.lines);
    // After reversing a newest-first file, the rows of one day are reversed too. The row
    // KeepLastOfEachDay then keeps is the one first in the file, which in falling order is the
    // latest time.
    history.reversed = CheckDateOrder(history);
    if (history.reversed) {
      ReverseRows(history.dateTexts);
      ReverseRows(history.days);
      ReverseRows(history.lines);
      ReverseValues(history.values);
    }
    KeepLastOfEachDay(history);
  } else {
    // One empty text per row, with `days` left empty, so HasDates() is false.
    history.dateTexts.assign(rowCount, std::string());
  }
  return history;
}

PriceHistory ReadPriceHistory(std::string_view text) {
  CsvTable table;
  try {
    table = ReadCsvTable(text);
  } catch (const ECsvError& error) {
    // The CSV error's line and field are kept for the estimate error.
    throw EEstimateError(EstimateStatus::UnreadableTable, error.Line(), error.Field(),
                         std::string("Не удалось прочитать таблицу: ") + error.what());
  }
  return ReadPriceHistory(table);
}

}  // namespace kelvora
