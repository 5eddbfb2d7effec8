#include "problem/ProblemValues.h"

#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/NumberText.h"
#include "problem/QuotedText.h"

namespace kelvora {

namespace {

std::string CellName(const ProblemCell& cell) {
  switch (cell.kind) {
    case ProblemCell::Kind::TargetReturn:
      return "целевая доходность";
    case ProblemCell::Kind::Return:
      return "доходность бумаги " + std::to_string(cell.row);
    case ProblemCell::Kind::RiskFree:
      return "безрисковая ставка";
    case ProblemCell::Kind::CovCell:
      break;
  }
  return "ковариация в столбце " + std::to_string(cell.column) + ", строке " +
         std::to_string(cell.row);
}

bool IsOutOfRange(const std::string& text) {
  return ReadWrittenNumber(text, '.').status == TFloatText::OutOfRange;
}

Extended Read(const std::string& text, char separator, TNumberRule rule, ProblemCell::Kind kind,
              int column, int row) {
  Extended value = 0;
  TFloatText status = TFloatText::NotANumber;
  if (rule == TNumberRule::Typed) {
    status = ParseFloat(text, separator, value);
  } else {
    const TWrittenNumber number = ReadWrittenNumber(text, separator);
    status = number.status;
    value = number.value;
  }
  if (status != TFloatText::Number) throw EProblemValueError(ProblemCell{kind, column, row, text});
  return value;
}

}  // namespace

std::string ProblemCellMessage(const ProblemCell& cell) {
  return CellName(cell) +
         (IsOutOfRange(cell.text) ? " вне допустимого диапазона: " : " не число: ") +
         QuotedText(cell.text);
}

EProblemValueError::EProblemValueError(ProblemCell cell)
    : std::runtime_error(ProblemCellMessage(cell)), cell_(std::move(cell)) {}

ProblemValues ReadProblemValues(const Problem& problem, char separator, TNumberRule rule) {
  const Extended targetReturn =
      Read(problem.targetReturn, separator, rule, ProblemCell::Kind::TargetReturn, 0, 0);
  ProblemValues values = ReadMatrixValues(problem, separator, rule);
  values.targetReturn = targetReturn;
  return values;
}

// Returns and grid in the calculator's order.
ProblemValues ReadMatrixValues(const Problem& problem, char separator, TNumberRule rule) {
  ProblemValues values;
  values.count = problem.count;
  const int n = problem.count;
  const auto size = static_cast<std::size_t>(n);
  values.returns.resize(size);
  values.cov.resize(size * size);
  for (int i = 0; i < n; ++i) {
    values.returns[static_cast<std::size_t>(i)] =
        Read(problem.returns[static_cast<std::size_t>(i)], separator, rule,
             ProblemCell::Kind::Return, 1, i + 1);
    for (int j = 0; j < n; ++j) {
      values.cov[static_cast<std::size_t>(i) * size + static_cast<std::size_t>(j)] = Read(
          problem.CovCell(i + 1, j + 1), separator, rule, ProblemCell::Kind::CovCell, i + 1, j + 1);
    }
  }
  return values;
}

std::optional<Extended> ReadRiskFreeRate(const Problem& problem, char separator, TNumberRule rule) {
  if (problem.riskFree.empty()) return std::nullopt;
  return Read(problem.riskFree, separator, rule, ProblemCell::Kind::RiskFree, 0, 0);
}

std::optional<ProblemCell> FirstUnreadableCell(const Problem& problem, char separator,
                                               TNumberRule rule) {
  try {
    (void)ReadMatrixValues(problem, separator, rule);
    return std::nullopt;
  } catch (const EProblemValueError& error) {
    return error.Cell();
  }
}

}  // namespace kelvora
