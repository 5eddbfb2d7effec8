/*
 * Reads and writes the optional price and lot lines that follow the covariance grid. IsOrderLine
 * picks these lines out for the tail loop. ReadOrderLine stores one line's values in the order and
 * records its line number in ProblemOrderLines, and that number also marks the keyword as already
 * seen. WriteOrderLines writes them back in a form that SplitFields splits into the same texts.
 */
#include "problem/ProblemOrderText.h"

#include <algorithm>
#include <string>
#include <vector>

#include "problem/ProblemTextFile.h"

namespace kelvora {

namespace {

std::string At(std::int64_t line) {
  return "строка " + std::to_string(line) + ": ";
}

}  // namespace

bool IsOrderLine(std::string_view text) {
  const std::vector<std::string> fields = SplitFields(text);
  return !fields.empty() && (fields.front() == kPriceKeyword || fields.front() == kLotKeyword);
}

// Precondition: the line has at least one field, which holds when the caller checked IsOrderLine
// first.
void ReadOrderLine(const TProblemLine& line, int count, ProblemOrder& order,
                   ProblemOrderLines& lines) {
  std::vector<std::string> fields = SplitFields(line.text);
  const bool price = fields.front() == kPriceKeyword;
  std::vector<std::string>& values = price ? order.prices : order.lots;
  std::int64_t& at = price ? lines.prices : lines.lots;
  const std::string what = price ? "цен бумаг" : "размеров лотов";
  // A line number of 0 means not yet read, so a second price (or lot) line is rejected, naming the
  // line of the first.
  if (at != 0) {
    throw EProblemFileError(At(line.number) + "строка " + what + " уже была (строка " +
                            std::to_string(at) + ")");
  }
  // The keyword plus exactly count values; e.g. with count 3, "price 1 2" has 3 fields and reports
  // 2 values found.
  if (fields.size() != static_cast<std::size_t>(count) + 1) {
    throw EProblemFileError(At(line.number) + "ожидалось «" + fields.front() +
                            "», затем по значению на бумагу (" + what +
                            ", бумаг: " + std::to_string(count) +
                            "), найдено значений: " + std::to_string(fields.size() - 1));
  }
  values.assign(std::make_move_iterator(fields.begin() + 1), std::make_move_iterator(fields.end()));
  at = line.number;
}

void WriteOrderLines(const ProblemOrder& order, std::ostream& out) {
  // When any value is empty or holds a blank or ';', the whole line is joined with "; " so that
  // reading takes the semicolon path; e.g. prices {"10", ""} give "price; 10; ", which splits back
  // to "price", "10", "".
  const auto write = [&out](std::string_view keyword, const std::vector<std::string>& values) {
    if (values.empty()) return;
    const bool anyEmpty = std::any_of(values.begin(), values.end(), [](const std::string& v) {
      return v.empty() || v.find_first_of(" \t;") != std::string::npos;
    });
    out << keyword;
    for (const std::string& v : values) out << (anyEmpty ? "; " : " ") << v;
    out << '\n';
  };
  write(kPriceKeyword, order.prices);
  write(kLotKeyword, order.lots);
}

}  // namespace kelvora
