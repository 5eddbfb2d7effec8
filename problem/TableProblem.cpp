/*
 * Copies a problem between the covariance grid and the returns list. Both tables are addressed
 * (column, row) from 1, so row and column 0 stay headers. Security k sits in grid row k and
 * returns row k, and is stored at index k - 1.
 */
#include "problem/TableProblem.h"

namespace kelvora {

Problem ProblemFromTables(const ICellTable& covGrid, const ICellTable& returnsList,
                          std::string targetReturn) {
  const int rows = covGrid.RowCount();
  // A grid of one row or none holds only headers, so there are zero securities; for example, 4
  // rows give 3 securities.
  Problem problem = Problem::WithCount(rows > 1 ? rows - 1 : 0);
  problem.targetReturn = std::move(targetReturn);
  for (int row = 1; row <= problem.count; ++row) {
    problem.returns[static_cast<std::size_t>(row - 1)] = returnsList.Cell(1, row);
    for (int column = 1; column <= problem.count; ++column) {
      problem.CovCell(column, row) = covGrid.Cell(column, row);
    }
  }
  return problem;
}

void WriteProblemToTables(const Problem& problem, ICellTable& covGrid, ICellTable& returnsList) {
  for (int row = 1; row <= problem.count; ++row) {
    returnsList.SetCell(1, row, problem.returns[static_cast<std::size_t>(row - 1)]);
    for (int column = 1; column <= problem.count; ++column) {
      covGrid.SetCell(column, row, problem.CovCell(column, row));
    }
  }
}

}  // namespace kelvora
