/*
 * Turns a problem's number texts into Extended values in one fixed order and reports the first
 * text that fails as a ProblemCell. ReadNumbersInOrder owns the walk and gets texts and stores
 * values through two callbacks, so readers backed by a Problem and by the window's tables share
 * it. EmptyValues sizes the arrays first, and StoreInto writes into them. A failure becomes an
 * EProblemValueError, whose message depends on the cell's kind and on whether its text is a number
 * out of range or no number at all.
 */
#include "problem/ProblemValues.h"

#include <utility>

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
  // Decides only the wording of the message; the text is read by the written rule with '.' as its
  // mark.
  return ReadWrittenNumber(text, '.').status == TFloatText::OutOfRange;
}

// The texts of a Problem, by place.
std::string_view ProblemText(const Problem& problem, const ProblemCell& place) {
  // Only return and grid places reach here; returns are indexed from 1, e.g. row 3 → returns[2].
  if (place.kind == ProblemCell::Kind::Return) {
    return problem.returns[static_cast<std::size_t>(place.row - 1)];
  }
  return problem.CovCell(place.column, place.row);
}

ProblemValues EmptyValues(int count) {
  ProblemValues values;
  values.count = count;
  const auto size = static_cast<std::size_t>(count);
  values.returns.resize(size);
  values.cov.resize(size * size);
  return values;
}

// Stores V[i][j] = cell (column i + 1, row j + 1) and return i + 1 into `values`.
ProblemNumberStore StoreInto(ProblemValues& values) {
  // Column-major: with count 3, the grid cell at column 2, row 3 goes to cov[1*3 + 2] = cov[5],
  // which V(1, 2) reads. The lambda holds a reference, so `values` must outlive it.
  return [&values](const ProblemCell& place, Extended value) {
    const auto size = static_cast<std::size_t>(values.count);
    if (place.kind == ProblemCell::Kind::Return) {
      values.returns[static_cast<std::size_t>(place.row - 1)] = value;
    } else {
      values.cov[static_cast<std::size_t>(place.column - 1) * size +
                 static_cast<std::size_t>(place.row - 1)] = value;
    }
  };
}

}  // namespace

std::string ProblemCellMessage(const ProblemCell& cell) {
  return CellName(cell) +
         (IsOutOfRange(cell.text) ? " вне допустимого диапазона: " : " не число: ") +
         QuotedText(cell.text);
}

EProblemValueError::EProblemValueError(ProblemCell cell)
    : EConvertError(ProblemCellMessage(cell)), cell_(std::move(cell)) {}

bool ReadProblemNumber(std::string_view text, char separator, TNumberRule rule, Extended& value) {
  // Typed text goes through ParseFloat and written text through ReadWrittenNumber; `value` changes
  // only on success.
  if (rule == TNumberRule::Typed) return ParseFloat(text, separator, value) == TFloatText::Number;
  const TWrittenNumber number = ReadWrittenNumber(text, separator);
  if (number.status != TFloatText::Number) return false;
  value = number.value;
  return true;
}

LoadCounters CalculatorCounters(const ProblemCell& place, int count) {
  if (place.kind == ProblemCell::Kind::Return) {
    const auto i = static_cast<std::uint32_t>(place.row - 1);
    // The j left over from the column before; e.g. with count 4, the return of security 3 gives
    // {2, 4}, and that of security 1 gives {0, 0}.
    return {i, i == 0 ? 0U : static_cast<std::uint32_t>(count)};
  }
  return {static_cast<std::uint32_t>(place.column - 1), static_cast<std::uint32_t>(place.row - 1)};
}

bool ReadBefore(const ProblemCell& a, const ProblemCell& b) {
  // Security s's return comes before row 1 of its column: it reads as row 0 there.
  const auto key = [](const ProblemCell& place) {
    // e.g. the return of security 2 has key (2,0), so it sorts after the grid cell at column 1,
    // row 4 (1,4) and before the cell at column 2, row 1 (2,1).
    return place.kind == ProblemCell::Kind::Return ? std::pair{place.row, 0}
                                                   : std::pair{place.column, place.row};
  };
  return key(a) < key(b);
}

std::string UnreadableCellText(const ProblemCell& place, int count) {
  const LoadCounters at = CalculatorCounters(place, count);
  // Both counters are shown plus 1: with count 4, the return of security 3 reads as cell 3, 5.
  return "Ошибка в ячейке " + std::to_string(at.i + 1) + ", " + std::to_string(at.j + 1) +
         " матрицы или строке " + std::to_string(at.i + 1) + " таблицы доходностей";
}

std::optional<ProblemCell> ReadNumbersInOrder(int count, char separator, TNumberRule rule,
                                              const ProblemTextAt& textAt,
                                              const ProblemNumberStore& store) {
  for (int security = 1; security <= count; ++security) {
    // Starts as security's return: column 1, row security.
    ProblemCell place{ProblemCell::Kind::Return, 1, security, {}};
    // Row 0 stands for the return; rows 1..count are the grid cells of column security.
    for (int row = 0; row <= count; ++row) {
      if (row > 0) place = ProblemCell{ProblemCell::Kind::CovCell, security, row, {}};
      const std::string_view text = textAt(place);
      Extended value = 0;
      if (!ReadProblemNumber(text, separator, rule, value)) {
        // The text is copied only on failure, since the view may not survive the next call of
        // textAt.
        place.text = std::string(text);
        return place;
      }
      store(place, value);
    }
  }
  return std::nullopt;
}

ProblemValues ReadProblemValues(const Problem& problem, char separator, TNumberRule rule) {
  const ProblemCell target{ProblemCell::Kind::TargetReturn, 0, 0, problem.targetReturn};
  Extended targetReturn = 0;
  // The target is read first, so a bad target throws before any grid text is read.
  if (!ReadProblemNumber(target.text, separator, rule, targetReturn)) {
    throw EProblemValueError(target);
  }
  ProblemValues values = ReadMatrixValues(problem, separator, rule);
  values.targetReturn = targetReturn;
  return values;
}

ProblemValues ReadMatrixValues(const Problem& problem, char separator, TNumberRule rule) {
  ProblemValues values = EmptyValues(problem.count);
  const auto failure = ReadNumbersInOrder(
      problem.count, separator, rule,
      [&problem](const ProblemCell& place) { return ProblemText(problem, place); },
      StoreInto(values));
  if (failure) throw EProblemValueError(*failure);
  return values;
}

ProblemValues ReadTableValues(const ICellTable& covGrid, const ICellTable& returnsList,
                              char separator, TNumberRule rule) {
  const int rows = covGrid.RowCount();
  // e.g. 5 grid rows give count 4; 0 or 1 rows give count 0, and nothing is read.
  ProblemValues values = EmptyValues(rows > 1 ? rows - 1 : 0);
  // `held` owns the fetched text, so the returned view stays valid until the next call overwrites
  // it.
  std::string held;
  const auto failure = ReadNumbersInOrder(
      values.count, separator, rule,
      [&](const ProblemCell& place) -> std::string_view {
        held = place.kind == ProblemCell::Kind::Return ? returnsList.Cell(1, place.row)
                                                       : covGrid.Cell(place.column, place.row);
        return held;
      },
      StoreInto(values));
  if (failure) throw EProblemValueError(*failure);
  return values;
}

std::optional<Extended> ReadRiskFreeRate(const Problem& problem, char separator, TNumberRule rule) {
  // An empty text gives no rate without being parsed.
  if (problem.riskFree.empty()) return std::nullopt;
  const ProblemCell place{ProblemCell::Kind::RiskFree, 0, 0, problem.riskFree};
  Extended rate = 0;
  if (!ReadProblemNumber(place.text, separator, rule, rate)) throw EProblemValueError(place);
  return rate;
}

std::optional<ProblemCell> FirstUnreadableCell(const Problem& problem, char separator,
                                               TNumberRule rule) {
  // Reads the whole matrix and throws the values away; only the failing place is kept, and the
  // target is never read.
  try {
    (void)ReadMatrixValues(problem, separator, rule);
    return std::nullopt;
  } catch (const EProblemValueError& error) {
    return error.Cell();
  }
}

}  // namespace kelvora
