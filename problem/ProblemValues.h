#pragma once

// A problem's numbers, read from its texts in the order the calculator loads them: for each
// security i, its return, then the grid cells of column i + 1 from row 1 down. The first text
// that does not read as a number stops the reading and is named.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

class EProblemValueError : public std::runtime_error {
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

// The first unreadable text of the returns and the grid (the target is not read), or nothing.
std::optional<ProblemCell> FirstUnreadableCell(const Problem& problem, char separator,
                                               TNumberRule rule = TNumberRule::Written);

}  // namespace kelvora
