/*
 * Turns a solved answer into an order in whole lots. ReadAllocationInput reads prices and lot
 * sizes from the problem before the solve. WriteAllocation reads the raw weights back from the
 * answer's tsv, passes them with prices, lots and budget to AllocateLots, and prints the order in
 * the chosen format with a report line on `err`. An unreadable number or a status other than
 * Solved becomes a TAllocationError whose message names the security by its 1-based number and its
 * name.
 */
#include "cli/AllocateMode.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <sstream>

#include "calc/LotAllocation.h"
#include "calc/ResultFormat.h"
#include "platform/NumberText.h"
#include "problem/QuotedText.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-solve";

// Example: i 0 with name "X" gives "бумага 1 (X)". The name in parentheses is added only when one
// is given and is not empty.
std::string SecurityName(const std::vector<std::string>& names, std::uint32_t i) {
  std::string text = "бумага " + std::to_string(i + 1);
  if (i < names.size() && !names[i].empty()) text += " (" + names[i] + ")";
  return text;
}

// The row's numbers; an empty text is `absent`. `what` names the value in a message.
std::vector<Extended> Numbers(const std::vector<std::string>& texts, std::int64_t line,
                              char separator, Extended absent, const std::string& what,
                              const std::vector<std::string>& names) {
  std::vector<Extended> values;
  for (std::uint32_t i = 0; i < texts.size(); ++i) {
    if (texts[i].empty()) {
      values.push_back(absent);
      continue;
    }
    // A non-empty cell must read as a number under the given decimal separator; otherwise the
    // message cites the problem's line and the security.
    const TWrittenNumber number = ReadWrittenNumber(texts[i], separator);
    if (number.status != TFloatText::Number) {
      throw TAllocationError{"строка " + std::to_string(line) + ": " + what + " — " +
                             SecurityName(names, i) + ": ожидалось число, найдено " +
                             QuotedText(texts[i])};
    }
    values.push_back(number.value);
  }
  return values;
}

// The raw weights of the answer's tsv lines: those that start with the security's number.
std::vector<Extended> AnswerWeights(const std::string& tsv) {
  std::vector<Extended> weights;
  std::istringstream lines(tsv);
  std::string line;
  while (std::getline(lines, line)) {
    // Only rows starting with a digit are security rows; a header line and the "cash" line are
    // skipped.
    if (line.empty() || line.front() < '0' || line.front() > '9') continue;
    std::istringstream fields(line);
    std::string field;
    // After three reads, `field` holds the third tab-separated field, whose text is parsed as the
    // weight.
    for (int k = 0; k < 3; ++k) std::getline(fields, field, '\t');
    Extended w = 0.0L;
    std::from_chars(field.data(), field.data() + field.size(), w);
    weights.push_back(w);
  }
  return weights;
}

std::string RefusalText(const LotOrder& order, const LotOrderInput& in,
                        const std::vector<std::string>& names, char separator) {
  const std::string who = SecurityName(names, order.security);
  // One message per refusal. For BadPrice a NaN price means the cell was blank, as
  // ReadAllocationInput stores it, while any other value was not positive.
  switch (order.status) {
    case LotAllocationStatus::BadPrice:
      return "нет цены: " + who +
             (std::isnan(in.prices[order.security])
                  ? std::string(" — цена не задана")
                  : " — цена " + ResultNumberText(in.prices[order.security], separator) +
                        " не положительна");
    case LotAllocationStatus::BadLot:
      return "размер лота должен быть целым положительным числом: " + who + " — лот " +
             ResultNumberText(in.lots[order.security], separator);
    case LotAllocationStatus::BadWeight:
      return "вес не число: " + who;
    case LotAllocationStatus::BudgetTooSmall:
      return "бюджета " + ResultNumberText(in.budget, separator) +
             " не хватает ни на один лот ни одной бумаги";
    case LotAllocationStatus::BadBudget:
      return "бюджет должен быть положительным числом";
    default:
      return "заявка не составлена";
  }
}

std::string Text(const LotOrder& order, char separator) {
  std::ostringstream text;
  // Each row holds the 1-based security number, its lots, and its amount and weight written with
  // the user's separator.
  for (std::size_t i = 0; i < order.lots.size(); ++i) {
    text << i + 1 << '\t' << order.lots[i] << '\t' << ResultNumberText(order.amounts[i], separator)
         << '\t' << ResultNumberText(order.weights[i], separator) << '\n';
  }
  text << "cash\t" << ResultNumberText(order.cash, separator) << '\n';
  return text.str();
}

std::string Tsv(const LotOrder& order, const std::vector<std::string>& names, Extended budget) {
  std::ostringstream text;
  text << "security\tname\tlots\tamount\tweight\n";
  for (std::uint32_t i = 0; i < order.lots.size(); ++i) {
    std::string name = i < names.size() ? names[i] : std::string();
    // Tabs and line breaks in a name become spaces, so each security stays on one tsv row with
    // five columns.
    for (char& c : name)
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    text << i + 1 << '\t' << name << '\t' << order.lots[i] << '\t'
         << RawNumberText(order.amounts[i]) << '\t' << RawNumberText(order.weights[i]) << '\n';
  }
  // The cash row leaves the name and lots columns empty; its last column is cash as a share of the
  // budget.
  text << "cash\t\t\t" << RawNumberText(order.cash) << '\t' << RawNumberText(order.cash / budget)
       << '\n';
  return text.str();
}

// JSON has no NaN or infinity, so non-finite values are written as null.
std::string JsonValue(Extended v) {
  return std::isfinite(v) ? RawNumberText(v) : std::string("null");
}

std::string Json(const LotOrder& order, const std::vector<std::string>& names) {
  std::ostringstream text;
  text << "{\"order\": [";
  for (std::uint32_t i = 0; i < order.lots.size(); ++i) {
    // The name is null when the problem has no names at all; otherwise it is a string, empty for a
    // security beyond the name list.
    text << (i > 0 ? ",\n  " : "\n  ") << "{\"security\": " << i + 1 << ", \"name\": "
         << (names.empty() ? std::string("null") : JsonString(i < names.size() ? names[i] : ""))
         << ", \"lots\": " << order.lots[i] << ", \"amount\": " << JsonValue(order.amounts[i])
         << ", \"weight\": " << JsonValue(order.weights[i]) << "}";
  }
  text << "\n],\n\"cash\": " << JsonValue(order.cash)
       << ",\n\"deviation\": " << JsonValue(order.deviation)
       << ",\n\"trackingRisk\": " << JsonValue(order.trackingRisk)
       << ",\n\"proven\": " << (order.proven ? "true" : "false") << "}\n";
  return text.str();
}

}  // namespace

AllocationInput ReadAllocationInput(const Problem& problem, const ProblemTextLines& lines,
                                    char separator) {
  if (problem.order.prices.empty()) {
    throw TAllocationError{
        "задача не задаёт цены бумаг: для --allocate нужна строка «price p1 ... pN» после "
        "матрицы ковариаций (в таблице — строка «Цена»)"};
  }
  AllocationInput input;
  input.names = problem.names;
  // A blank price cell becomes NaN, so AllocateLots refuses that security with BadPrice.
  const Extended missing = std::numeric_limits<Extended>::quiet_NaN();
  input.prices =
      Numbers(problem.order.prices, lines.order.prices, separator, missing, "цена", problem.names);
  // Without a lot row every lot is 1; with one, a blank cell also means 1.
  input.lots = problem.order.lots.empty() ? std::vector<Extended>(input.prices.size(), 1.0L)
                                          : Numbers(problem.order.lots, lines.order.lots, separator,
                                                    1.0L, "лот", problem.names);
  return input;
}

int WriteAllocation(const std::string& answerTsv, const AllocationInput& input, Extended budget,
                    ResultOutputFormat format, char separator, std::ostream& out,
                    std::ostream& err) {
  // The prices set the number of securities, and the weights come in the order of the answer's
  // rows.
  const LotOrderInput in{AnswerWeights(answerTsv), input.prices, input.lots, budget};
  const auto n = static_cast<std::uint32_t>(in.prices.size());
  // Nothing here ever sets `stop`; the allocation ends on its own, and `proven` tells whether its
  // search finished.
  const std::atomic<bool> stop{false};
  const LotOrder order = AllocateLots(
      in, input.cov.empty() ? CovarianceCell{} : RowMajorCovariance(input.cov, n), stop);
  if (order.status != LotAllocationStatus::Solved)
    throw TAllocationError{RefusalText(order, in, input.names, separator)};
  // The amount spent is the budget minus the cash left.
  err << kCommandName << ": заявка на бюджет " << ResultNumberText(budget, separator)
      << ": потрачено " << ResultNumberText(budget - order.cash, separator) << ", остаток "
      << ResultNumberText(order.cash, separator) << ", отклонение от целевых сумм "
      << ResultNumberText(order.deviation, separator) << ", риск отклонения "
      << ResultNumberText(order.trackingRisk, separator)
      << (order.proven ? "" : " (поиск прерван по времени: лучшая найденная заявка)") << '\n';
  switch (format) {
    case ResultOutputFormat::Text:
      out << Text(order, separator);
      break;
    case ResultOutputFormat::Tsv:
      out << Tsv(order, input.names, budget);
      break;
    case ResultOutputFormat::Json:
      out << Json(order, input.names);
      break;
  }
  return 0;
}

}  // namespace kelvora
