#pragma once

// One mean-variance problem as a person writes it: the number of securities, their expected
// returns, the covariance grid and the target return, every number kept as its text. Files,
// the clipboard, price histories and the window's tables all meet in this value, so that a
// text opened and saved again comes back exactly as it was written.

#include <cstddef>
#include <string>
#include <vector>

#include "problem/ProblemLimits.h"
#include "problem/ProblemOrder.h"

namespace kelvora {

// Bounds of N: the window holds 2 to 100 securities, the command takes up to 2000 (its
// working storage, four N x N matrices of extended values, stays within a few hundred MB).
inline constexpr int kMinSecurities = 2;
inline constexpr int kMaxWindowSecurities = 100;
inline constexpr int kMaxFileSecurities = 2000;
inline constexpr int kMinFileSecurities = kMinSecurities;

struct Problem {
  int count = 0;
  std::string targetReturn;
  // Empty, or one name per security: names[k - 1] belongs to security k.
  std::vector<std::string> names;
  // count texts: the expected return of security k is returns[k - 1].
  std::vector<std::string> returns;
  // count x count texts, addressed as the covariance grid addresses its cells: (column, row),
  // both from 1. Row r of a file's covariance block is grid row r.
  std::vector<std::string> covGrid;
  // The risk-free rate, when the problem gives one; empty otherwise.
  std::string riskFree;
  // Prices and lot sizes for an order in whole lots; none in most problems.
  ProblemOrder order;
  // Weight limits beyond the budget; none in most problems.
  ProblemLimits limits;

  // An empty problem of `n` securities: every text empty.
  static Problem WithCount(int n);

  std::size_t CovIndex(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(count) +
           static_cast<std::size_t>(column - 1);
  }
  const std::string& CovCell(int column, int row) const { return covGrid[CovIndex(column, row)]; }
  std::string& CovCell(int column, int row) { return covGrid[CovIndex(column, row)]; }
  bool HasNames() const { return !names.empty(); }

  bool operator==(const Problem&) const = default;
};

}  // namespace kelvora
