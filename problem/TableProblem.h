#pragma once

// The window's tables as a problem and back: the covariance grid (row and column 0 are
// headers) and the returns list (value column 1, security k in row k).

#include <string>

#include "platform/CellTable.h"
#include "problem/Problem.h"

namespace kelvora {

// Returns: the problem the tables hold, N being the grid's row count minus one; every text
// as the cell shows it. The target return is given as its text.
Problem ProblemFromTables(const ICellTable& covGrid, const ICellTable& returnsList,
                          std::string targetReturn);

// Expects: tables already sized for problem.count securities. Writes every return and grid
// cell; names and the target are the caller's.
void WriteProblemToTables(const Problem& problem, ICellTable& covGrid, ICellTable& returnsList);

}  // namespace kelvora
