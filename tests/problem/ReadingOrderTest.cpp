// The one reading order of a problem's numbers: for each security, its return, then its grid
// column from row 1 down. The problem's texts and the window's tables must name the same
// first unreadable place, numbered as the calculator's message numbers it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CellTable.h"
#include "problem/ProblemValues.h"

namespace kelvora {
namespace {

// A 3-security problem whose texts are all numbers but for `bad`: (0, row) is the return of
// security `row`, (column, row) a grid cell.
Problem WithBadTexts(const std::vector<std::pair<int, int>>& bad) {
  Problem p = Problem::WithCount(3);
  p.targetReturn = "0,1";
  for (int k = 1; k <= 3; ++k) {
    p.returns[static_cast<std::size_t>(k - 1)] = "0," + std::to_string(k);
    for (int r = 1; r <= 3; ++r) p.CovCell(k, r) = std::to_string(10 * k + r);
  }
  for (const auto& [column, row] : bad) {
    (column == 0 ? p.returns[static_cast<std::size_t>(row - 1)] : p.CovCell(column, row)) = "x";
  }
  return p;
}

// The window's tables holding the same texts: grid cell (column, row), returns (1, row).
struct Tables {
  explicit Tables(const Problem& p) : grid(4, 4), returns(2, 4) {
    for (int k = 1; k <= 3; ++k) {
      returns.SetCell(1, k, p.returns[static_cast<std::size_t>(k - 1)]);
      for (int r = 1; r <= 3; ++r) grid.SetCell(k, r, p.CovCell(k, r));
    }
  }
  TMemoryTable grid;
  TMemoryTable returns;
};

ProblemCell FirstFailure(const std::function<void()>& read) {
  try {
    read();
  } catch (const EProblemValueError& error) {
    return error.Cell();
  }
  ADD_FAILURE() << "read without a failure";
  return {};
}

TEST(ReadingOrderTest, EveryReaderNamesTheSameFirstPlace) {
  struct Case {
    std::vector<std::pair<int, int>> bad;
    ProblemCell::Kind kind;
    int column;
    int row;
    std::string message;  // the calculator's numbers: "i, j ... i"
  };
  using Kind = ProblemCell::Kind;
  const Case cases[] = {
      // A column is read whole before the next security's return ...
      {{{1, 3}, {0, 2}}, Kind::CovCell, 1, 3, "1, 3 матрицы или строке 1"},
      // ... and a return before its own column.
      {{{2, 1}, {0, 2}}, Kind::Return, 1, 2, "2, 4 матрицы или строке 2"},
      // Columns, not rows: cell (column 1, row 3) comes before (column 2, row 1).
      {{{2, 1}, {1, 3}}, Kind::CovCell, 1, 3, "1, 3 матрицы или строке 1"},
      {{{0, 1}}, Kind::Return, 1, 1, "1, 1 матрицы или строке 1"},
      {{{3, 2}, {3, 3}}, Kind::CovCell, 3, 2, "3, 2 матрицы или строке 3"},
  };
  for (const Case& c : cases) {
    const Problem p = WithBadTexts(c.bad);
    const Tables tables(p);
    const ProblemCell fromProblem = FirstFailure([&] { (void)ReadMatrixValues(p, ','); });
    const ProblemCell fromTables =
        FirstFailure([&] { (void)ReadTableValues(tables.grid, tables.returns, ','); });
    for (const ProblemCell& cell : {fromProblem, fromTables}) {
      EXPECT_EQ(cell.kind, c.kind) << c.message;
      EXPECT_EQ(cell.column, c.column) << c.message;
      EXPECT_EQ(cell.row, c.row) << c.message;
      EXPECT_EQ(cell.text, "x");
      EXPECT_EQ(UnreadableCellText(cell, 3),
                "Ошибка в ячейке " + c.message + " таблицы доходностей");
    }
  }
}

// Both sources give V(i, j) = grid cell (column i + 1, row j + 1), the returns in order.
TEST(ReadingOrderTest, TablesAndProblemGiveTheSameNumbers) {
  const Problem p = WithBadTexts({});
  const Tables tables(p);
  const ProblemValues fromProblem = ReadMatrixValues(p, ',', TNumberRule::Typed);
  const ProblemValues fromTables = ReadTableValues(tables.grid, tables.returns, ',');
  EXPECT_EQ(fromProblem.cov, fromTables.cov);
  EXPECT_EQ(fromProblem.returns, fromTables.returns);
  EXPECT_EQ(fromTables.V(0, 2), 13.0L);
  EXPECT_EQ(fromTables.V(2, 0), 31.0L);
  EXPECT_EQ(fromTables.returns[2], 0.3L);
}

}  // namespace
}  // namespace kelvora
