/*
 * Reads and writes a problem in the spreadsheet layout. Reading first splits the text into rows
 * with ReadCsvTable, turning its ECsvError into EProblemFileError. A ProblemCsvParser then walks
 * the rows once with a single forward cursor: names, returns, N covariance rows, the target, an
 * optional risk-free row, then limit, group, price and lot rows interleaved in any way, and
 * finally the end of the table. Each value is checked as a number and kept as text with the
 * caller's decimal separator, and each row's line is recorded next to the problem. Writing emits
 * the same rows in the reader's order, always split at ';'.
 */
#include "problem/ProblemCsvFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "platform/NumberText.h"
#include "problem/Blanks.h"
#include "problem/CsvTable.h"
#include "problem/QuotedText.h"

namespace kelvora {

namespace {

// Labels as written by us, and with a small first letter, as a person may type them.
constexpr std::array<std::string_view, 2> kReturnsLabels = {kCsvReturnsLabel, "доходность"};
constexpr std::array<std::string_view, 2> kTargetLabels = {kCsvTargetLabel, "целевая доходность"};
constexpr std::array<std::string_view, 2> kLowerLabels = {kCsvLowerLabel, "мин. доля"};
constexpr std::array<std::string_view, 2> kUpperLabels = {kCsvUpperLabel, "макс. доля"};
constexpr std::array<std::string_view, 2> kGroupLabels = {kCsvGroupLabel, "группа"};
constexpr std::array<std::string_view, 2> kRiskFreeLabels = {kCsvRiskFreeLabel,
                                                             "безрисковая ставка"};
constexpr std::array<std::string_view, 2> kPriceLabels = {kCsvPriceLabel, "цена"};
constexpr std::array<std::string_view, 2> kLotLabels = {kCsvLotLabel, "лот"};

// The field is trimmed, then compared exactly: only the label as written and its
// small-first-letter form match.
template <std::size_t Size>
bool IsLabel(std::string_view field, const std::array<std::string_view, Size>& labels) {
  const std::string_view label = Trimmed(field);
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// Prefix of every field-level message; line and field both count from 1.
std::string At(std::int64_t line, std::size_t field) {
  return "строка " + std::to_string(line) + ", поле " + std::to_string(field) + ": ";
}

std::string AtLine(std::int64_t line) {
  return "строка " + std::to_string(line) + ": ";
}

std::string PerSecurity(std::size_t n) {
  return " (бумаг: " + std::to_string(n) + ")";
}

std::string CountRange() {
  return "от " + std::to_string(kMinFileSecurities) + " до " + std::to_string(kMaxFileSecurities);
}

// Reads the rows of the table in their order, moving each value into the problem.
class ProblemCsvParser {
 public:
  // The parser owns its table and empties field texts as Values reads them, so one parser serves a
  // single Parse.
  ProblemCsvParser(CsvTable table, char separator)
      : table_(std::move(table)), separator_(separator) {}

  // The order of calls is the file's row order; ReadNames must come first because every later
  // row's length depends on N. The covariance grid is appended row by row, so cell (c, r) lands at
  // (r - 1) * n + c - 1, the index Problem::CovIndex computes.
  ProblemCsvFile Parse() {
    ProblemCsvFile file;
    Problem& problem = file.problem;
    ReadNames(problem);
    const std::size_t n = static_cast<std::size_t>(problem.count);
    CsvRow& returnsRow = NextRow("строка доходностей: метка «" + std::string(kCsvReturnsLabel) +
                                 "», затем по числу на бумагу" + PerSecurity(n));
    file.lines.returns = returnsRow.line;
    // With n = 3, "Доходность;0,1;0,15" has 3 fields: the error points at field 4, names
    // "доходность бумаги 3" and reports 2 values found.
    problem.returns = Values(
        returnsRow, n, [](std::size_t k) { return "доходность бумаги " + std::to_string(k); });
    file.lines.covRows.resize(n);
    problem.covGrid.reserve(n * n);
    for (std::size_t r = 1; r <= n; ++r) {
      CsvRow& row = CovRow(r, n);
      file.lines.covRows[r - 1] = row.line;
      std::vector<std::string> values = Values(row, n, [r](std::size_t c) {
        return "ковариация бумаг " + std::to_string(r) + " и " + std::to_string(c);
      });
      std::move(values.begin(), values.end(), std::back_inserter(problem.covGrid));
    }
    CsvRow& targetRow = TargetRow(n);
    file.lines.targetReturn = targetRow.line;
    // Values with a count of 1 returns exactly one text, which is moved out.
    problem.targetReturn = std::move(Values(targetRow, 1, [](std::size_t) {
                                       return std::string("целевая доходность");
                                     }).front());
    ReadRiskFree(file);
    // Limit rows and order rows may come in either order (the writer puts prices first).
    for (std::size_t before = table_.rows.size() + 1; before != next_;) {
      before = next_;
      ReadLimitRows(problem, file.lines.limits);
      ReadOrderRows(file);
    }
    // Any row left after that loop is an error.
    ExpectEnd();
    return file;
  }

 private:
  void ReadNames(Problem& problem) {
    const std::string expected = "строка названий бумаг: метка «" + std::string(kCsvNamesLabel) +
                                 "», затем " + CountRange() + " названий";
    const CsvRow& row = NextRow(expected);
    // A file that starts at the returns row would otherwise be read with the returns as names.
    if (IsLabel(row.fields.front(), kReturnsLabels)) {
      throw EProblemFileError(AtLine(row.line) + "ожидалась " + expected +
                              ", найдена строка доходностей: названия идут первой строкой");
    }
    // A spreadsheet drops empty cells at the end of a row, so names left empty show only in
    // the longer returns row below.
    std::size_t n = row.fields.size() - 1;
    // For example, "Бумага;A;B" followed by "Доходность;0,1;0,2;0,3" gives n = max(2, 3) = 3, and
    // the third name is empty.
    if (next_ < table_.rows.size()) n = std::max(n, table_.rows[next_].fields.size() - 1);
    if (n < static_cast<std::size_t>(kMinFileSecurities) ||
        n > static_cast<std::size_t>(kMaxFileSecurities)) {
      std::string message =
          AtLine(row.line) + "ожидалась " + expected + ", найдено названий: " + std::to_string(n);
      // No names at all means the whole line stayed one field, which usually means an unknown
      // delimiter.
      if (n == 0) message += " (поля разделяются «;», «,» или табуляцией)";
      throw EProblemFileError(message);
    }
    problem.count = static_cast<int>(n);
    problem.names.assign(row.fields.begin() + 1, row.fields.end());
    // This pads short rows with empty names.
    problem.names.resize(n);
    // When every name is empty, they are dropped so that HasNames is false.
    if (std::all_of(problem.names.begin(), problem.names.end(),
                    [](const std::string& name) { return name.empty(); })) {
      problem.names.clear();
    }
  }

  CsvRow& CovRow(std::size_t r, std::size_t n) {
    const std::string expected = "строка " + std::to_string(r) +
                                 " блока ковариаций: метка, затем по числу на бумагу" +
                                 PerSecurity(n);
    CsvRow& row = NextRow(expected);
    // A security may be named as the target's label: a row of the block's length is its row.
    if (IsLabel(row.fields.front(), kTargetLabels) && row.fields.size() != n + 1) {
      throw EProblemFileError(AtLine(row.line) + "ожидалась " + expected +
                              ", найдена целевая доходность: в блоке ковариаций строк: " +
                              std::to_string(r - 1) + ", а бумаг: " + std::to_string(n));
    }
    return row;
  }

  CsvRow& TargetRow(std::size_t n) {
    const std::string expected =
        "строка целевой доходности: метка «" + std::string(kCsvTargetLabel) + "», затем число";
    CsvRow& row = NextRow(expected);
    // A row of n + 1 fields without the target label is one covariance row too many. For n = 3,
    // "D;0;0;0" lands here. A target-labelled row with extra fields goes on to Values, which
    // reports the extra field.
    if (row.fields.size() == n + 1 && !IsLabel(row.fields.front(), kTargetLabels)) {
      throw EProblemFileError(AtLine(row.line) + "ожидалась " + expected +
                              ", найдено полей: " + std::to_string(row.fields.size()) +
                              ": в блоке ковариаций строк больше, чем бумаг (" + std::to_string(n) +
                              ")");
    }
    return row;
  }

  CsvRow& NextRow(const std::string& expected) {
    if (next_ == table_.rows.size()) {
      throw EProblemFileError(AtLine(LastLine() + 1) + "файл кончается, ожидалась " + expected);
    }
    return table_.rows[next_++];
  }

  std::int64_t LastLine() const { return table_.rows.empty() ? 0 : table_.rows.back().line; }

  // The row's `count` values after its label, each a number (given the caller's separator)
  // or empty; `name(k)` tells what value k is. The row is read once: its texts are released.
  template <typename Name>
  std::vector<std::string> Values(CsvRow& fields, std::size_t count, Name name) {
    const CsvRow& row = fields;
    // Too few fields: the error points at the first missing field and says which value was
    // expected there.
    if (fields.fields.size() < count + 1) {
      const std::size_t missing = fields.fields.size();
      throw EProblemFileError(At(row.line, missing + 1) + "строка кончается, ожидалась " +
                              name(missing) +
                              " (значений после метки должно быть: " + std::to_string(count) +
                              ", найдено: " + std::to_string(missing - 1) + ")");
    }
    // Too many fields: the error points at the first extra field, count + 2.
    if (fields.fields.size() > count + 1) {
      throw EProblemFileError(At(row.line, count + 2) + "лишнее поле " +
                              QuotedText(fields.fields[count + 1]) +
                              " (значений после метки должно быть: " + std::to_string(count) + ")");
    }
    std::vector<std::string> values;
    values.reserve(count);
    for (std::size_t k = 1; k <= count; ++k) {
      std::string& text = fields.fields[k];
      // A blank cell is kept as an empty text, not an error.
      if (IsBlank(text)) {
        values.emplace_back();
        continue;
      }
      TWrittenNumber number = ReadWrittenNumber(text, separator_);
      // A number too large for the range gets its own message, apart from text that is not a
      // number at all.
      if (number.status == TFloatText::OutOfRange) {
        throw EProblemFileError(At(row.line, k + 1) + "число вне допустимого диапазона (" +
                                name(k) + "): " + QuotedText(text));
      }
      if (number.status != TFloatText::Number) {
        throw EProblemFileError(At(row.line, k + 1) + "ожидалось число (" + name(k) +
                                "), найдено " + QuotedText(text));
      }
      values.push_back(std::move(number.text));
      // The source text is freed at once. For N = 2000, the table's 4,000,000 covariance texts are
      // therefore not kept alongside the values built from them.
      std::string().swap(text);
    }
    return values;
  }

  // The optional row after the target, known by its label.
  void ReadRiskFree(ProblemCsvFile& file) {
    // The next row is only peeked at, so a missing risk-free row is not an error. `hasRiskFree_`
    // later shapes ExpectEnd's message.
    if (next_ == table_.rows.size() || !IsLabel(table_.rows[next_].fields.front(), kRiskFreeLabels))
      return;
    CsvRow& row = table_.rows[next_++];
    file.lines.riskFree = row.line;
    file.problem.riskFree = std::move(
        Values(row, 1, [](std::size_t) { return std::string("безрисковая ставка"); }).front());
    hasRiskFree_ = true;
  }

  // The optional rows of prices and lot sizes, each once, in either order.
  void ReadOrderRows(ProblemCsvFile& file) {
    const std::size_t n = static_cast<std::size_t>(file.problem.count);
    ProblemOrder& order = file.problem.order;
    while (next_ < table_.rows.size()) {
      const std::string& label = table_.rows[next_].fields.front();
      // Each kind is taken only while still unread; Values always fills n ≥ 2 texts, so a second
      // Цена or Лот row ends this loop and reaches ExpectEnd.
      const bool price = IsLabel(label, kPriceLabels) && order.prices.empty();
      if (!price && !(IsLabel(label, kLotLabels) && order.lots.empty())) return;
      // Short rows are padded before Values, so they never fail for missing fields. For example,
      // with n = 3, "Лот;10" gives lots "10", "" and "". Extra fields are still refused.
      CsvRow& row = table_.rows[next_++];
      // A spreadsheet drops the empty cells at the end of a row: those prices are not given,
      // those lots are of one unit.
      if (row.fields.size() < n + 1) row.fields.resize(n + 1);
      (price ? file.lines.order.prices : file.lines.order.lots) = row.line;
      (price ? order.prices : order.lots) = Values(row, n, [price](std::size_t k) {
        return (price ? "цена бумаги " : "лот бумаги ") + std::to_string(k);
      });
      // Records the last order row read, for ExpectEnd's message.
      after_ = price ? "после строки цен" : "после строки лотов";
    }
  }

  // The optional rows of weight limits after the target's row, in any order.
  void ReadLimitRows(Problem& problem, ProblemLimitLines& lines) {
    const auto n = static_cast<std::size_t>(problem.count);
    while (next_ < table_.rows.size()) {
      CsvRow& row = table_.rows[next_];
      const bool lower = IsLabel(row.fields.front(), kLowerLabels);
      if (lower || IsLabel(row.fields.front(), kUpperLabels)) {
        // A line of 0 means the row has not been seen yet, since lines count from 1. A second Мин.
        // доля or Макс. доля row is refused, naming the first one's line.
        std::int64_t& where = lower ? lines.lower : lines.upper;
        if (where != 0) {
          throw EProblemFileError(At(row.line, 1) + "строка «" +
                                  std::string(Trimmed(row.fields.front())) +
                                  "» уже была на строке " + std::to_string(where));
        }
        // A spreadsheet drops the empty cells at the end of a row.
        if (row.fields.size() < n + 1) row.fields.resize(n + 1);
        const char* what = lower ? "наименьшая доля бумаги " : "наибольшая доля бумаги ";
        (lower ? problem.limits.lower : problem.limits.upper) =
            Values(row, n, [what](std::size_t k) { return what + std::to_string(k); });
        where = row.line;
      } else if (IsLabel(row.fields.front(), kGroupLabels)) {
        // Group rows are not limited in number; each one is appended, with its line.
        ReadGroupRow(row, n, problem.limits);
        lines.groups.push_back(row.line);
      } else {
        return;
      }
      // The cursor moves only after a row is consumed; an unknown row is left for the order rows
      // or for ExpectEnd.
      ++next_;
    }
  }

  void ReadGroupRow(CsvRow& row, std::size_t n, ProblemLimits& limits) {
    // The layout is label, name, lower limit, upper limit, then members. Fewer than 5 fields means
    // not even one member; "Группа;Акции;0,2;0,6;1;3" gives members 1 and 3.
    if (row.fields.size() < 5) {
      throw EProblemFileError(At(row.line, row.fields.size() + 1) +
                              "строка кончается, ожидались имя группы, её нижний и верхний "
                              "пределы и номера её бумаг");
    }
    ProblemGroup group;
    group.name = std::string(Trimmed(row.fields[1]));
    // Names are compared after trimming, against the groups read so far.
    if (group.name.empty()) throw EProblemFileError(At(row.line, 2) + "у группы нет имени");
    for (const ProblemGroup& other : limits.groups) {
      if (other.name == group.name) {
        throw EProblemFileError(At(row.line, 2) + "группа " + QuotedText(group.name) +
                                " уже задана");
      }
    }
    const std::string named = " группы " + QuotedText(group.name);
    group.lower = LimitValue(row, 2, "нижний предел" + named);
    group.upper = LimitValue(row, 3, "верхний предел" + named);
    for (std::size_t k = 4; k < row.fields.size(); ++k) {
      const std::string_view text = Trimmed(row.fields[k]);
      // Only a blank last field is skipped, as a trailing cell; a blank in the middle fails the
      // number check below.
      if (text.empty() && k + 1 == row.fields.size()) break;
      int member = 0;
      // The whole trimmed text must be an integer from 1 to n: "2a" stops before "a", and "0" or n
      // + 1 are out of range.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), member);
      if (error != std::errc() || end != text.data() + text.size() || member < 1 ||
          static_cast<std::size_t>(member) > n) {
        throw EProblemFileError(At(row.line, k + 1) + "ожидался номер бумаги от 1 до " +
                                std::to_string(n) + ", найдено " + QuotedText(text));
      }
      if (std::find(group.members.begin(), group.members.end(), member) != group.members.end()) {
        throw EProblemFileError(At(row.line, k + 1) + "бумага " + std::to_string(member) +
                                " уже есть в группе");
      }
      group.members.push_back(member);
    }
    limits.groups.push_back(std::move(group));
  }

  // Field k of the row: a number (given the caller's separator) or empty.
  std::string LimitValue(const CsvRow& row, std::size_t k, const std::string& what) const {
    // Unlike Values, every status other than a number, out of range included, gets the same
    // message.
    const std::string& text = row.fields[k];
    if (IsBlank(text)) return {};
    TWrittenNumber number = ReadWrittenNumber(text, separator_);
    if (number.status != TFloatText::Number) {
      throw EProblemFileError(At(row.line, k + 1) + "ожидалось число (" + what + "), найдено " +
                              QuotedText(text));
    }
    return std::move(number.text);
  }

  void ExpectEnd() const {
    if (next_ == table_.rows.size()) return;
    const CsvRow& extra = table_.rows[next_];
    // Limit and group rows leave `after_` unchanged, so the message names the last price, lot,
    // risk-free or target row read.
    throw EProblemFileError(AtLine(extra.line) +
                            (!after_.empty() ? after_
                             : hasRiskFree_ ? "после строки безрисковой ставки"
                                            : "после строки целевой доходности") +
                            " ожидался конец файла, найдено " + QuotedText(extra.fields.front()));
  }

  CsvTable table_;
  char separator_;
  // The index of the first unread row; it only grows.
  std::size_t next_ = 0;
  bool hasRiskFree_ = false;
  std::string after_;  // the last optional row read after the risk-free rate's, if any
};

std::string NumberOrText(const std::string& text, char separator) {
  std::optional<std::string> number = CsvNumberText(text, separator);
  // Number texts get `separator` as their decimal mark. Texts that are not numbers are written as
  // they are, and reading later refuses them.
  return number ? std::move(*number) : text;
}

}  // namespace

ProblemCsvFile ReadProblemCsvFile(std::string_view text, char separator) {
  CsvTable table;
  try {
    // ECsvError's message already names the line and the field, so it is passed on as is.
    table = ReadCsvTable(text);
  } catch (const ECsvError& error) {
    throw EProblemFileError(error.what());
  }
  return ProblemCsvParser(std::move(table), separator).Parse();
}

bool WriteProblemCsvFile(const Problem& problem, char separator, std::ostream& out) {
  const std::size_t n = static_cast<std::size_t>(problem.count);
  // The names are taken by value because a problem without names gets "1" to "N" here.
  std::vector<std::string> names = problem.names;
  if (names.empty()) {
    for (std::size_t k = 1; k <= n; ++k) names.push_back(std::to_string(k));
  }
  std::vector<std::string> fields;
  fields.reserve(n + 1);
  // `fields` is reused for every row; `values` points at `count` consecutive texts.
  const auto writeRow = [&](std::string_view label, const std::string* values, std::size_t count) {
    fields.assign(1, std::string(label));
    for (std::size_t k = 0; k < count; ++k) fields.push_back(NumberOrText(values[k], separator));
    // Fields are always split at ';', so a ',' decimal mark never clashes with the delimiter.
    out << CsvLine(fields, ';');
  };
  fields.assign(1, std::string(kCsvNamesLabel));
  fields.insert(fields.end(), names.begin(), names.end());
  out << CsvLine(fields, ';');
  writeRow(kCsvReturnsLabel, problem.returns.data(), n);
  // Each covariance row is labelled by its security's name, and grid row r starts at r * n.
  for (std::size_t r = 0; r < n; ++r) writeRow(names[r], problem.covGrid.data() + r * n, n);
  writeRow(kCsvTargetLabel, &problem.targetReturn, 1);
  if (!problem.riskFree.empty()) writeRow(kCsvRiskFreeLabel, &problem.riskFree, 1);
  // Optional rows are written only when present, prices before lots and limits after them; the
  // reader accepts any interleaving.
  if (!problem.order.prices.empty()) writeRow(kCsvPriceLabel, problem.order.prices.data(), n);
  if (!problem.order.lots.empty()) writeRow(kCsvLotLabel, problem.order.lots.data(), n);
  if (!problem.limits.lower.empty()) writeRow(kCsvLowerLabel, problem.limits.lower.data(), n);
  if (!problem.limits.upper.empty()) writeRow(kCsvUpperLabel, problem.limits.upper.data(), n);
  for (const ProblemGroup& group : problem.limits.groups) {
    // Group limits go through NumberOrText; the name and the member numbers are written as they
    // are.
    fields.assign({std::string(kCsvGroupLabel), group.name, NumberOrText(group.lower, separator),
                   NumberOrText(group.upper, separator)});
    for (const int member : group.members) fields.push_back(std::to_string(member));
    out << CsvLine(fields, ';');
  }
  out.flush();
  // The stream is flushed first, so a failure in the last write shows in its state.
  return static_cast<bool>(out);
}

}  // namespace kelvora
