#include "problem/ProblemValues.h"

#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "problem/QuotedText.h"

namespace kelvora {

std::string ProblemCellMessage(const ProblemCell& cell) {
  switch (cell.kind) {
    case ProblemCell::Kind::TargetReturn:
      return "the target return is not a number: " + QuotedText(cell.text);
    case ProblemCell::Kind::Return:
      return "the expected return of security " + std::to_string(cell.row) +
             " is not a number: " + QuotedText(cell.text);
    case ProblemCell::Kind::CovCell:
      break;
  }
  return "the covariance in column " + std::to_string(cell.column) + ", row " +
         std::to_string(cell.row) + " is not a number: " + QuotedText(cell.text);
}

namespace {

Extended Read(const std::string& text, char separator, ProblemCell::Kind kind, int column,
              int row) {
  try {
    return StrToFloat(text, separator);
  } catch (const EConvertError&) {
    throw EProblemValueError(ProblemCell{kind, column, row, text});
  }
}

}  // namespace

EProblemValueError::EProblemValueError(ProblemCell cell)
    : std::runtime_error(ProblemCellMessage(cell)), cell_(std::move(cell)) {}

ProblemValues ReadProblemValues(const Problem& problem, char separator) {
  const Extended targetReturn =
      Read(problem.targetReturn, separator, ProblemCell::Kind::TargetReturn, 0, 0);
  ProblemValues values = ReadMatrixValues(problem, separator);
  values.targetReturn = targetReturn;
  return values;
}

// Returns and grid in the calculator's order.
ProblemValues ReadMatrixValues(const Problem& problem, char separator) {
  ProblemValues values;
  values.count = problem.count;
  const int n = problem.count;
  const auto size = static_cast<std::size_t>(n);
  values.returns.resize(size);
  values.cov.resize(size * size);
  for (int i = 0; i < n; ++i) {
    values.returns[static_cast<std::size_t>(i)] =
        Read(problem.returns[static_cast<std::size_t>(i)], separator, ProblemCell::Kind::Return, 1,
             i + 1);
    for (int j = 0; j < n; ++j) {
      values.cov[static_cast<std::size_t>(i) * size + static_cast<std::size_t>(j)] =
          Read(problem.CovCell(i + 1, j + 1), separator, ProblemCell::Kind::CovCell, i + 1, j + 1);
    }
  }
  return values;
}

std::optional<ProblemCell> FirstUnreadableCell(const Problem& problem, char separator) {
  try {
    (void)ReadMatrixValues(problem, separator);
    return std::nullopt;
  } catch (const EProblemValueError& error) {
    return error.Cell();
  }
}

}  // namespace kelvora
