#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ProblemLineReader.h"

namespace kelvora {

// Bounds of the number of securities in a problem file. The upper one keeps the working
// storage of a run (four matrices of N x N extended values) within a few hundred megabytes.
inline constexpr int kMinFileSecurities = 2;
inline constexpr int kMaxFileSecurities = 2000;

// The texts of one problem as a problem file writes them, not yet read as numbers.
struct TProblemTexts {
  int count = 0;
  int targetReturnLine = 0;
  std::string targetReturn;
  // count texts: the expected return of security k is returns[k - 1].
  std::vector<std::string> returns;
  // count x count texts, laid out as the covariance grid shows them: field `column` of
  // matrix line `row` (both from 1) is the grid cell (column, row).
  std::vector<std::string> covGrid;

  const std::string& CovCell(int column, int row) const {
    return covGrid[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(count) +
                   static_cast<std::size_t>(column - 1)];
  }
};

// Splits a line into its fields: at every ';' when the line has one (spaces and tabs around a
// field are dropped; an empty field stays, as an empty text), else at runs of spaces and tabs.
std::vector<std::string> SplitFields(std::string_view line);

// Reads the layout of a problem file: the count N (2 to 2000), the target return, the N
// expected returns, then N rows of the covariance grid, and nothing more. Throws
// EProblemFileError naming the line and what was expected there.
TProblemTexts ReadProblemFile(std::istream& in);

}  // namespace kelvora
