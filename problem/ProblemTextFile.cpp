/*
 * Parses the text problem format in a fixed sequence: the count, the target, the returns and N
 * grid rows, then a tail of optional lines in any order. Each part goes to an IProblemTextRows as
 * soon as its line is read. ReadProblemTextFile plugs in a collector that assembles a
 * ProblemTextFile from these parts. Writing goes the other way, choosing separators per line so
 * that SplitFields gives back the same texts. Each line read is bounded in length by a limit that
 * grows with the security count.
 */
#include "problem/ProblemTextFile.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "problem/Blanks.h"
#include "problem/ProblemLimitText.h"
#include "problem/ProblemOrderText.h"
#include "problem/QuotedText.h"

namespace kelvora {

namespace {

// Lines before the count is known hold one short field.
constexpr std::size_t kMaxHeaderLineLength = 4096;
// Room per field for a long number text and the blanks around it.
constexpr std::size_t kMaxBytesPerField = 128;

// Header room plus 128 bytes per field; e.g. count 2000 allows 4096 + 256000 = 260096 bytes.
std::size_t MaxRowLength(int count) {
  return kMaxHeaderLineLength + kMaxBytesPerField * static_cast<std::size_t>(count);
}

// Every ';' ends a field, so "a;;b" gives "a", "", "b" and a trailing ';' gives a trailing empty
// field; each field is trimmed but keeps its inner blanks.
std::vector<std::string> SplitAtSemicolons(std::string_view line) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t end = line.find(';');
    fields.emplace_back(Trimmed(line.substr(0, end)));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

// Leading and trailing blanks make no field, so a line of blanks alone gives an empty vector.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlankChar(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlankChar(line[at])) ++at;
    if (at > start) fields.emplace_back(line.substr(start, at - start));
  }
  return fields;
}

std::string LinePrefix(std::int64_t number) {
  return "строка " + std::to_string(number) + ": ";
}

// "1 поле", "3 поля", "5 полей", "21 поле".
std::string FieldCountText(std::size_t count) {
  // Endings 11..14 always take the many-form; otherwise the last digit decides, e.g. 112 →
  // "полей", 22 → "поля", 101 → "поле".
  const std::size_t lastTwo = count % 100;
  const std::size_t last = count % 10;
  const char* word = "полей";
  if (lastTwo < 11 || lastTwo > 14) {
    if (last == 1) word = "поле";
    if (last >= 2 && last <= 4) word = "поля";
  }
  return std::to_string(count) + " " + word;
}

// Reads the lines of one problem file in order, each with what is expected of it.
class TProblemFileParser {
 public:
  explicit TProblemFileParser(std::istream& in) : reader_(in) {}

  // The order of calls the receiver sees: Head once, then GridRow for rows 1..n in turn, then the
  // tail's calls.
  void Parse(IProblemTextRows& rows) {
    ProblemTextHead head;
    head.count = ReadCount();
    const TProblemLine target = Expect(kMaxHeaderLineLength, "ожидалась целевая доходность");
    head.targetReturnLine = target.number;
    head.targetReturn = OneField(target, "целевая доходность");
    // ReadCount has already checked the range, so the cast never sees a negative count.
    const std::size_t n = static_cast<std::size_t>(head.count);
    head.returns = Fields(n, "доходности бумаг", head.returnsLine);
    rows.Head(std::move(head));
    for (std::size_t row = 1; row <= n; ++row) {
      std::int64_t line = 0;
      std::vector<std::string> fields =
          Fields(n, "строка " + std::to_string(row) + " матрицы ковариаций", line);
      rows.GridRow(static_cast<int>(row), line, std::move(fields));
    }
    ReadTail(rows, head.count);
  }

 private:
  int ReadCount() {
    const std::string what = "число бумаг, целое от " + std::to_string(kMinFileSecurities) +
                             " до " + std::to_string(kMaxFileSecurities);
    const TProblemLine line = Expect(kMaxHeaderLineLength, "ожидалось " + what);
    const std::string text = OneField(line, what);
    const std::optional<int> count = WholeNumberInRange(text);
    if (!count) {
      throw EProblemFileError(LinePrefix(line.number) + "ожидалось " + what + ", найдено " +
                              QuotedText(text));
    }
    return *count;
  }

  // Accepts digits only, so signs, blanks and empty text fail before from_chars; a value too large
  // for int fails through its error; e.g. "007" reads as 7.
  static std::optional<int> WholeNumberInRange(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < kMinFileSecurities || value > kMaxFileSecurities) return std::nullopt;
    return value;
  }

  // `expected` says what was expected, verb included: «ожидалась целевая доходность».
  TProblemLine Expect(std::size_t maxLength, const std::string& expected) {
    std::optional<TProblemLine> line = reader_.NextLine(maxLength);
    // At end of file the message names the line after the last one read.
    if (!line) {
      throw EProblemFileError(LinePrefix(reader_.LastLineNumber() + 1) + "файл кончается, " +
                              expected);
    }
    return std::move(*line);
  }

  static std::string OneField(const TProblemLine& line, const std::string& what) {
    std::vector<std::string> fields = SplitFields(line.text);
    // A line of one field may end with ';': so an empty target is written.
    if (fields.size() == 2 && fields.back().empty() && line.text.find(';') != std::string::npos)
      fields.pop_back();
    // After the trailing-';' case above, "5;" counts as the one field "5" and ";" alone as one
    // empty field.
    if (fields.size() != 1) {
      throw EProblemFileError(LinePrefix(line.number) + "ожидалось 1 поле (" + what +
                              "), найдено полей: " + std::to_string(fields.size()));
    }
    return std::move(fields.front());
  }

  std::vector<std::string> Fields(std::size_t count, const std::string& what,
                                  std::int64_t& lineNumber) {
    const std::string expected = "ожидалось " + FieldCountText(count) + " (" + what + ")";
    // Fills the out-parameter before the field count is checked.
    const TProblemLine line = Expect(MaxRowLength(static_cast<int>(count)), expected);
    lineNumber = line.number;
    std::vector<std::string> fields = SplitFields(line.text);
    if (fields.size() != count) {
      throw EProblemFileError(LinePrefix(line.number) + expected +
                              ", найдено полей: " + std::to_string(fields.size()));
    }
    return fields;
  }

  // After the grid: the risk-free rate's line, the weight limits' lines and the lines of
  // prices and lot sizes, in any order, then the end of the file.
  void ReadTail(IProblemTextRows& rows, int count) {
    ProblemLimits limits;
    ProblemLimitLines lines;
    ProblemOrder order;
    ProblemOrderLines orderLines;
    bool riskFree = false;
    // Each tail line is tried as an order line, then as a limit line, then as the risk-free line;
    // anything else ends the reading with an error.
    while (std::optional<TProblemLine> line = reader_.NextLine(MaxRowLength(count))) {
      if (IsOrderLine(line->text)) {
        ReadOrderLine(*line, count, order, orderLines);
        continue;
      }
      if (IsLimitLine(line->text)) {
        ReadLimitLine(*line, count, limits, lines);
        continue;
      }
      // Once a risk-free line has been taken, a second one is not recognised and falls through to
      // the error.
      if (!riskFree && IsRiskFreeLine(*line)) {
        rows.RiskFree(RiskFreeText(*line), line->number);
        riskFree = true;
        continue;
      }
      throw EProblemFileError(LinePrefix(line->number) +
                              (riskFree ? "после строки безрисковой ставки ожидался конец файла, "
                                        : "после последней строки матрицы ковариаций ожидался "
                                          "конец файла, ") +
                              "найдено " + QuotedText(line->text));
    }
    // Limits and the order are delivered only at end of file and only when something was read,
    // limits before the order, so a receiver gets them after any RiskFree call.
    if (!limits.Empty()) rows.Limits(std::move(limits), std::move(lines));
    if (!order.Empty()) rows.Order(std::move(order), orderLines);
  }

  static bool IsRiskFreeLine(const TProblemLine& line) {
    const std::vector<std::string> fields = SplitFields(line.text);
    return !fields.empty() && fields.front() == kRiskFreeKeyword;
  }

  static std::string RiskFreeText(const TProblemLine& line) {
    std::vector<std::string> fields = SplitFields(line.text);
    // Exactly the keyword and one non-empty value; "riskfree;" splits into "riskfree", "" and is
    // rejected.
    if (fields.size() != 2 || fields.back().empty()) {
      throw EProblemFileError(LinePrefix(line.number) + "ожидалось «" +
                              std::string(kRiskFreeKeyword) +
                              " R» (R: безрисковая ставка), найдено " + QuotedText(line.text));
    }
    return std::move(fields.back());
  }

  TProblemLineReader reader_;
};

}  // namespace

std::vector<std::string> SplitFields(std::string_view line) {
  // The choice is per line: a single ';' anywhere switches the whole line to semicolon splitting.
  return line.find(';') != std::string_view::npos ? SplitAtSemicolons(line) : SplitAtBlanks(line);
}

void ReadProblemTextRows(std::istream& in, IProblemTextRows& rows) {
  TProblemFileParser(in).Parse(rows);
}

namespace {

// Keeps every part, for a reader that wants the whole problem.
class TProblemCollector final : public IProblemTextRows {
 public:
  // Reserves n*n grid texts and n line numbers, since GridRow appends row by row.
  void Head(ProblemTextHead head) override {
    Problem& problem = file.problem;
    problem.count = head.count;
    problem.targetReturn = std::move(head.targetReturn);
    problem.returns = std::move(head.returns);
    file.lines.targetReturn = head.targetReturnLine;
    file.lines.returns = head.returnsLine;
    const auto n = static_cast<std::size_t>(head.count);
    problem.covGrid.reserve(n * n);
    file.lines.covRows.reserve(n);
  }
  void GridRow(int /*row*/, std::int64_t line, std::vector<std::string> fields) override {
    // The grid is kept flat in file row order: row r fills positions (r-1)*n up to r*n.
    std::move(fields.begin(), fields.end(), std::back_inserter(file.problem.covGrid));
    file.lines.covRows.push_back(line);
  }
  void RiskFree(std::string text, std::int64_t line) override {
    file.problem.riskFree = std::move(text);
    file.lines.riskFree = line;
  }
  void Limits(ProblemLimits limits, ProblemLimitLines lines) override {
    file.problem.limits = std::move(limits);
    file.lines.limits = std::move(lines);
  }
  void Order(ProblemOrder order, ProblemOrderLines lines) override {
    file.problem.order = std::move(order);
    file.lines.order = lines;
  }

  ProblemTextFile file;
};

}  // namespace

ProblemTextFile ReadProblemTextFile(std::istream& in) {
  TProblemCollector collector;
  ReadProblemTextRows(in, collector);
  // When parsing throws, the collector and its partial file are dropped and nothing is returned.
  return std::move(collector.file);
}

namespace {

// Uses the same separator rule as the order lines: "; " between fields as soon as any field is
// empty or holds a blank or ';'.
void WriteLine(std::ostream& out, const std::string* first, std::size_t count) {
  const bool anyEmpty = std::any_of(first, first + count, [](const std::string& field) {
    return field.empty() || field.find_first_of(" \t;") != std::string::npos;
  });
  const char* const between = anyEmpty ? "; " : " ";
  // A line that began with '#' would read as a comment.
  if (count > 0 && first[0].starts_with('#')) out << ' ';
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) out << between;
    out << first[k];
  }
  // A lone field that is empty or holds blanks ends with ';', which keeps it one field.
  if (count == 1 && anyEmpty) out << ';';
  out << '\n';
}

}  // namespace

// Writes in the order the parser expects, reading n returns and n*n grid texts, taken n at a time
// as rows. The result is the stream's state after the flush.
bool WriteProblemTextFile(const Problem& problem, std::ostream& out) {
  const std::size_t n = static_cast<std::size_t>(problem.count);
  out << problem.count << '\n';
  WriteLine(out, &problem.targetReturn, 1);
  WriteLine(out, problem.returns.data(), n);
  for (std::size_t row = 0; row < n; ++row) WriteLine(out, problem.covGrid.data() + row * n, n);
  // The risk-free line is written only when its text is not empty.
  if (!problem.riskFree.empty()) {
    const std::string line[] = {std::string(kRiskFreeKeyword), problem.riskFree};
    WriteLine(out, line, 2);
  }
  WriteLimitLines(problem.limits, out);
  WriteOrderLines(problem.order, out);
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace kelvora
