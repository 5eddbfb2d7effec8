#pragma once

// A problem's numbers, read from its texts in the order the calculator loads them: for each
// security i, its return, then the grid cells of column i + 1 from row 1 down. The first text
// that does not read as a number stops the reading and is named. That order, and how a
// failure is numbered, is written here once: the window's calculator, its diagnosis and
// analysis, and both loaders of the command read through ReadNumbersInOrder.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CellTable.h"
#include "platform/Exceptions.h"
#include "platform/Extended.h"
#include "problem/Problem.h"

namespace kelvora {

// Where an unreadable number stood. Grid cells are addressed (column, row) from 1; a return
// is the value of security `row`.
struct ProblemCell {
  enum class Kind { TargetReturn, Return, CovCell, RiskFree };
  Kind kind = Kind::CovCell;
  int column = 0;
  int row = 0;
  std::string text;
};

// What is wrong with the cell: «ковариация в столбце 2, строке 3 не число: "x"» (a return
// names its security, the target itself); a number too large for the range says so.
std::string ProblemCellMessage(const ProblemCell& cell);

// A text of the problem that is not a number: an EConvertError, which names its place.
class EProblemValueError : public EConvertError {
 public:
  explicit EProblemValueError(ProblemCell cell);
  const ProblemCell& Cell() const { return cell_; }

 private:
  ProblemCell cell_;
};

// How number texts are read: as a file writes them (ReadWrittenNumber: a decimal comma or
// point, a digit required), or as a typed cell of the window holds them (StrToFloat with the
// separator alone, as the calculation reads the cells).
enum class TNumberRule { Written, Typed };

struct ProblemValues {
  int count = 0;
  Extended targetReturn = 0.0L;
  std::vector<Extended> returns;
  // V[i][j] = grid cell (column i + 1, row j + 1), stored at i * count + j: the calculator's
  // orientation, which for a symmetric grid is also the row-wise one.
  std::vector<Extended> cov;

  Extended V(int i, int j) const {
    return cov[static_cast<std::size_t>(i) * static_cast<std::size_t>(count) +
               static_cast<std::size_t>(j)];
  }
};

// Reads one text by `rule`; false (value untouched) when it is no number or out of range.
bool ReadProblemNumber(std::string_view text, char separator, TNumberRule rule, Extended& value);

// The calculator's counters at a place of its reading order, both from 0: i the security, j
// the grid row. A return is read before its column, with j left over from the column before:
// 0 for the first security, `count` for every later one.
struct LoadCounters {
  std::uint32_t i = 0;
  std::uint32_t j = 0;
};
LoadCounters CalculatorCounters(const ProblemCell& place, int count);

// Whether the return or grid cell `a` is read before `b` in the calculator's order.
bool ReadBefore(const ProblemCell& a, const ProblemCell& b);

// The window's message for an unreadable return or grid cell of a problem of `count`
// securities: «Ошибка в ячейке i + 1, j + 1 матрицы или строке i + 1 таблицы доходностей»,
// numbered by the calculator's counters.
std::string UnreadableCellText(const ProblemCell& place, int count);

// The text at a place (kind, column and row set; no text). The view must stay valid until
// the next call.
using ProblemTextAt = std::function<std::string_view(const ProblemCell& place)>;
// Keeps the number read at a place.
using ProblemNumberStore = std::function<void(const ProblemCell& place, Extended value)>;

// Expects: `textAt` answers for the returns of securities 1..count and the grid cells
// (column, row) in 1..count.
// Returns: nothing once every return and grid cell has been read and stored, in the
// calculator's order: for each security s from 1, its return (Return, column 1, row s), then
// the grid cells of column s from row 1 down (CovCell, column s, row r). Else the first place
// whose text is no number by `rule`, with its text; nothing after it is read.
std::optional<ProblemCell> ReadNumbersInOrder(int count, char separator, TNumberRule rule,
                                              const ProblemTextAt& textAt,
                                              const ProblemNumberStore& store);

// Expects: a problem whose texts are numbers by `rule`, `separator` their decimal mark.
// Returns: every number of the problem, target return first.
// Fails: EProblemValueError naming the first text (in the calculator's order) that is not a
// number.
ProblemValues ReadProblemValues(const Problem& problem, char separator,
                                TNumberRule rule = TNumberRule::Written);

// The same without the target return (left 0): the returns and the grid alone.
ProblemValues ReadMatrixValues(const Problem& problem, char separator,
                               TNumberRule rule = TNumberRule::Written);

// The problem's risk-free rate, or nothing when it gives none. Fails: EProblemValueError (kind
// RiskFree) when its text is not a number.
std::optional<Extended> ReadRiskFreeRate(const Problem& problem, char separator,
                                         TNumberRule rule = TNumberRule::Written);

// The returns and the grid of the window's tables, N = grid rows - 1: the grid's cell
// (column, row) and the returns list's (1, row) hold their texts.
// Fails: EProblemValueError naming the first unreadable text.
ProblemValues ReadTableValues(const ICellTable& covGrid, const ICellTable& returnsList,
                              char separator, TNumberRule rule = TNumberRule::Typed);

// The first unreadable text of the returns and the grid (the target is not read), or nothing.
std::optional<ProblemCell> FirstUnreadableCell(const Problem& problem, char separator,
                                               TNumberRule rule = TNumberRule::Written);

}  // namespace kelvora
