#include "problem/CsvTable.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/NumberText.h"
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

// Splits a text into rows at one delimiter, quote-aware, counting lines as it goes. Lines end
// at LF, CRLF or a lone CR (as old spreadsheets write). A lenient scanner, used to choose the
// delimiter, reads on past a broken quote and notes it instead of failing.
class CsvScanner {
 public:
  CsvScanner(std::string_view text, char delimiter, bool lenient = false)
      : text_(text), delimiter_(delimiter), lenient_(lenient) {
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

  // Lenient scanning only: a quote that opened a field and did not close it properly, or a
  // quote inside an unquoted field, which a table split at this delimiter would not hold.
  bool SawQuoteTrouble() const { return quoteTrouble_; }

 private:
  bool IsBlank(char c) const { return c == ' ' || (c == '\t' && delimiter_ != '\t'); }

  bool AtLineEnd() const { return at_ >= text_.size() || text_[at_] == '\n' || text_[at_] == '\r'; }

  void SkipLineEnd() {
    if (at_ >= text_.size()) return;
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  std::string NextField(int fieldNumber, bool& quoted) {
    std::size_t first = at_;
    while (first < text_.size() && IsBlank(text_[first])) ++first;
    quoted = first < text_.size() && text_[first] == '"';
    if (!quoted) return UnquotedField();
    const std::size_t start = at_;
    at_ = first + 1;
    std::optional<std::string> field = QuotedField(fieldNumber);
    if (field) return std::move(*field);
    // Lenient: the quote is taken as an ordinary character.
    quoted = false;
    at_ = start;
    return UnquotedField();
  }

  // One pass over the field's bytes: find_first_of would search the three stops once for
  // every byte of a table that is mostly short numbers.
  std::string UnquotedField() {
    std::size_t end = at_;
    bool quote = false;
    for (; end < text_.size(); ++end) {
      const char c = text_[end];
      if (c == delimiter_ || c == '\n' || c == '\r') break;
      quote = quote || c == '"';
    }
    if (quote) quoteTrouble_ = true;
    std::string field(text_.substr(at_, end - at_));
    at_ = end;
    return field;
  }

  // Lines a part of a quoted field spans: LF, CRLF and a lone CR each end one.
  static std::int64_t LineEnds(std::string_view part) {
    std::int64_t ends = 0;
    for (std::size_t k = 0; k < part.size(); ++k) {
      if (part[k] == '\n' || (part[k] == '\r' && (k + 1 == part.size() || part[k + 1] != '\n')))
        ++ends;
    }
    return ends;
  }

  std::optional<std::string> QuotedField(int fieldNumber) {
    const std::int64_t openedOn = line_;
    const std::size_t opened = at_;
    std::string field;
    for (;;) {
      const std::size_t quote = text_.find('"', at_);
      if (quote == std::string_view::npos) {
        if (lenient_) return Broken(opened, openedOn);
        throw ECsvError(openedOn, fieldNumber,
                        "кавычка, открытая в этом поле, не закрыта до конца файла");
      }
      const std::string_view part = text_.substr(at_, quote - at_);
      line_ += LineEnds(part);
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
      if (lenient_) return Broken(opened, openedOn);
      std::size_t end = text_.find_first_of(std::string_view("\r\n", 2), at_);
      if (end == std::string_view::npos) end = text_.size();
      throw ECsvError(line_, fieldNumber,
                      "после закрывающей кавычки ожидался разделитель или конец строки, "
                      "найдено " +
                          QuotedText(text_.substr(at_, end - at_)));
    }
    return field;
  }

  std::nullopt_t Broken(std::size_t opened, std::int64_t openedOn) {
    quoteTrouble_ = true;
    at_ = opened;
    line_ = openedOn;
    return std::nullopt;
  }

  std::string_view text_;
  char delimiter_;
  bool lenient_;
  bool quoteTrouble_ = false;
  std::size_t at_ = 0;
  std::int64_t line_ = 1;
};

// How well one delimiter splits the first rows of a text.
struct DelimiterFit {
  char delimiter = ';';
  // No broken quote and no quote inside an unquoted field: the quotes agree with it.
  bool quotesFit = true;
  std::size_t splitRows = 0;
  std::size_t sameCountRows = 0;
  std::vector<CsvRow> rows;

  // Orders fits from worst to best; among equals the earlier candidate stays best.
  bool operator<(const DelimiterFit& other) const {
    // Quotes decide first: read at another delimiter, a quoted field (a name on several
    // lines holding commas) falls apart into lines that would each count as split. A broken
    // quote breaks every candidate alike, so the rows read around it still tell the
    // delimiter, and the full reading then reports the quote at its line.
    if (quotesFit != other.quotesFit) return !quotesFit;
    if (splitRows != other.splitRows) return splitRows < other.splitRows;
    return sameCountRows < other.sameCountRows;
  }
};

DelimiterFit FitOf(std::string_view text, char delimiter) {
  DelimiterFit fit;
  fit.delimiter = delimiter;
  CsvScanner scanner(text, delimiter, true);
  std::map<std::size_t, std::size_t> rowsByCount;
  CsvRow row;
  std::size_t written = 0;
  while (fit.rows.size() < kSampleRows && scanner.NextRow(row, written)) {
    if (row.fields.empty()) continue;
    if (written > 1) {
      ++fit.splitRows;
      ++rowsByCount[written];
    }
    fit.rows.push_back(row);
  }
  fit.quotesFit = !scanner.SawQuoteTrouble();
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
    const std::size_t width = row.fields.size();
    if (!row.fields.empty()) table.rows.push_back(std::move(row));
    // The next row is most likely as wide: room for its fields is made once, not field by
    // field (a price history's 100 fields would reallocate eight times a row).
    row.fields.clear();
    row.fields.reserve(width);
  }
  return table;
}

std::optional<std::string> CsvNumberText(std::string_view field, char separator) {
  TWrittenNumber number = ReadWrittenNumber(field, separator);
  if (number.status != TFloatText::Number) return std::nullopt;
  return std::move(number.text);
}

std::optional<Extended> CsvNumber(std::string_view field) {
  const TWrittenNumber number = ReadWrittenNumber(field, '.');
  if (number.status != TFloatText::Number) return std::nullopt;
  return number.value;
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
