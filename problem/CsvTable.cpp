#include "problem/CsvTable.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "problem/Blanks.h"
#include "problem/QuotedText.h"

namespace kelvora {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Rows read with each candidate delimiter to choose one.
constexpr std::size_t kSampleRows = 50;

std::string Located(std::int64_t line, int field, const std::string& what) {
  return "строка " + std::to_string(line) + ", поле " + std::to_string(field) + ": " + what;
}

// Splits a text into rows at one delimiter, quote-aware, counting lines as it goes.
class CsvScanner {
 public:
  CsvScanner(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
    if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
  }

  // Reads the next row into `row` (its fields possibly none, for a blank line) and the
  // number of fields written on it, trailing empty ones included. Returns false at the end.
  bool NextRow(CsvRow& row, std::size_t& writtenFields) {
    if (at_ >= text_.size()) return false;
    row.line = line_;
    row.fields.clear();
    std::size_t kept = 0;
    for (;;) {
      const int fieldNumber = static_cast<int>(row.fields.size()) + 1;
      bool quoted = false;
      row.fields.push_back(NextField(fieldNumber, quoted));
      if (quoted || !row.fields.back().empty()) kept = row.fields.size();
      if (at_ < text_.size() && text_[at_] == delimiter_) {
        ++at_;
        continue;
      }
      SkipLineEnd();
      break;
    }
    writtenFields = row.fields.size();
    row.fields.resize(kept);
    return true;
  }

 private:
  bool IsBlank(char c) const { return c == ' ' || (c == '\t' && delimiter_ != '\t'); }

  bool AtLineEnd() const {
    if (at_ >= text_.size() || text_[at_] == '\n') return true;
    return text_[at_] == '\r' && (at_ + 1 == text_.size() || text_[at_ + 1] == '\n');
  }

  void SkipLineEnd() {
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') {
      ++at_;
      ++line_;
    }
  }

  std::string NextField(int fieldNumber, bool& quoted) {
    std::size_t first = at_;
    while (first < text_.size() && IsBlank(text_[first])) ++first;
    quoted = first < text_.size() && text_[first] == '"';
    if (!quoted) return UnquotedField();
    at_ = first + 1;
    return QuotedField(fieldNumber);
  }

  std::string UnquotedField() {
    const char stops[] = {delimiter_, '\n'};
    std::size_t end = text_.find_first_of(std::string_view(stops, 2), at_);
    if (end == std::string_view::npos) end = text_.size();
    std::size_t fieldEnd = end;
    // A CR before LF (or at the end of the text) belongs to the line end.
    if ((end == text_.size() || text_[end] == '\n') && fieldEnd > at_ &&
        text_[fieldEnd - 1] == '\r') {
      --fieldEnd;
    }
    std::string field(text_.substr(at_, fieldEnd - at_));
    at_ = fieldEnd;
    return field;
  }

  std::string QuotedField(int fieldNumber) {
    const std::int64_t openedOn = line_;
    std::string field;
    for (;;) {
      const std::size_t quote = text_.find('"', at_);
      if (quote == std::string_view::npos) {
        throw ECsvError(openedOn, fieldNumber,
                        "кавычка, открытая в этом поле, не закрыта до конца файла");
      }
      const std::string_view part = text_.substr(at_, quote - at_);
      line_ += std::count(part.begin(), part.end(), '\n');
      field.append(part);
      at_ = quote + 1;
      if (at_ < text_.size() && text_[at_] == '"') {
        field += '"';
        ++at_;
        continue;
      }
      break;
    }
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    if (!AtLineEnd() && text_[at_] != delimiter_) {
      std::size_t end = text_.find_first_of(std::string_view("\r\n", 2), at_);
      if (end == std::string_view::npos) end = text_.size();
      throw ECsvError(line_, fieldNumber,
                      "после закрывающей кавычки ожидался разделитель или конец строки, "
                      "найдено " +
                          QuotedText(text_.substr(at_, end - at_)));
    }
    return field;
  }

  std::string_view text_;
  char delimiter_;
  std::size_t at_ = 0;
  std::int64_t line_ = 1;
};

// How well one delimiter splits the first rows of a text.
struct DelimiterFit {
  char delimiter = ';';
  bool readable = true;
  std::size_t splitRows = 0;
  std::size_t sameCountRows = 0;
  std::vector<CsvRow> rows;

  // Orders fits from worst to best; among equals the earlier candidate stays best.
  bool operator<(const DelimiterFit& other) const {
    // A broken quote counts only among delimiters that split as many rows: the rows read
    // before it still tell the delimiter, and the full reading then reports the quote.
    if (splitRows != other.splitRows) return splitRows < other.splitRows;
    if (readable != other.readable) return !readable;
    return sameCountRows < other.sameCountRows;
  }
};

DelimiterFit FitOf(std::string_view text, char delimiter) {
  DelimiterFit fit;
  fit.delimiter = delimiter;
  CsvScanner scanner(text, delimiter);
  std::map<std::size_t, std::size_t> rowsByCount;
  CsvRow row;
  std::size_t written = 0;
  try {
    while (fit.rows.size() < kSampleRows && scanner.NextRow(row, written)) {
      if (row.fields.empty()) continue;
      if (written > 1) {
        ++fit.splitRows;
        ++rowsByCount[written];
      }
      fit.rows.push_back(row);
    }
  } catch (const ECsvError&) {
    fit.readable = false;
  }
  for (const auto& [count, rows] : rowsByCount)
    fit.sameCountRows = std::max(fit.sameCountRows, rows);
  return fit;
}

bool HasDecimalCommaNumber(const DelimiterFit& fit) {
  for (const CsvRow& row : fit.rows) {
    for (const std::string& field : row.fields) {
      if (field.find(',') != std::string::npos && CsvNumberText(field, '.')) return true;
    }
  }
  return false;
}

char DetectDelimiter(std::string_view text) {
  const DelimiterFit semicolon = FitOf(text, ';');
  const DelimiterFit tab = FitOf(text, '\t');
  const DelimiterFit& best = semicolon < tab ? tab : semicolon;
  if (HasDecimalCommaNumber(semicolon) || HasDecimalCommaNumber(tab)) return best.delimiter;
  const DelimiterFit comma = FitOf(text, ',');
  return best < comma ? ',' : best.delimiter;
}

bool NeedsQuotes(const std::string& field, char delimiter) {
  return field.empty() ||
         field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string::npos;
}

// The field trimmed and its decimal mark, if any, replaced by `separator`; nothing when it
// cannot be a number (both marks, or no digit).
std::optional<std::string> WithSeparator(std::string_view field, char separator) {
  field = Trimmed(field);
  const std::size_t comma = field.find(',');
  const std::size_t point = field.find('.');
  if (comma != std::string_view::npos && point != std::string_view::npos) return std::nullopt;
  // StrToFloat reads a lone mark as 0; a cell of a table must show a digit.
  if (field.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  std::string text(field);
  const std::size_t mark = comma != std::string_view::npos ? comma : point;
  if (mark != std::string_view::npos) text[mark] = separator;
  return text;
}

std::optional<Extended> ValueOf(const std::string& text, char separator) {
  try {
    return StrToFloat(text, separator);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

ECsvError::ECsvError(std::int64_t line, int field, const std::string& what)
    : std::runtime_error(Located(line, field, what)), line_(line), field_(field) {}

CsvTable ReadCsvTable(std::string_view text) {
  CsvTable table;
  table.delimiter = DetectDelimiter(text);
  CsvScanner scanner(text, table.delimiter);
  CsvRow row;
  std::size_t written = 0;
  while (scanner.NextRow(row, written)) {
    if (!row.fields.empty()) table.rows.push_back(std::move(row));
  }
  return table;
}

std::optional<std::string> CsvNumberText(std::string_view field, char separator) {
  std::optional<std::string> text = WithSeparator(field, separator);
  if (!text || !ValueOf(*text, separator)) return std::nullopt;
  return text;
}

std::optional<Extended> CsvNumber(std::string_view field) {
  const std::optional<std::string> text = WithSeparator(field, '.');
  return text ? ValueOf(*text, '.') : std::nullopt;
}

std::string CsvLine(const std::vector<std::string>& fields, char delimiter) {
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) line += delimiter;
    const std::string& field = fields[k];
    if (!NeedsQuotes(field, delimiter)) {
      line += field;
      continue;
    }
    line += '"';
    for (const char c : field) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += "\r\n";
  return line;
}

}  // namespace kelvora
