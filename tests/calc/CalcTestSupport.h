#pragma once

// Small problems for the calculator, run without its thread: construct, PrepareStorage,
// Solve on the test's own thread, destroy.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/PackageCalcUnit.h"
#include "platform/CellTable.h"
#include "platform/MessageReporter.h"
#include "support/RecordingReporter.h"

namespace kelvora::test {

using kelvora::testing::TRecordingReporter;

// The closed form on its own storage, loaded from v[i][j] = V(i, j) and the returns.
inline ClosedFormResult SolveOnRows(const std::vector<std::vector<Extended>>& v,
                                    const std::vector<Extended>& returns, Extended target,
                                    bool stop = false) {
  const auto n = static_cast<std::uint32_t>(returns.size());
  ClosedFormBuffers buffers(n);
  ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = returns[i];
    for (std::uint32_t j = 0; j < n; ++j) s.cov[i][j] = v[i][j];
  }
  const std::atomic<bool> stopFlag{stop};
  return SolveClosedForm(s, target, stopFlag);
}

// A problem as the window's tables hold it: gridRows[r][c] is the text of grid cell
// (column c + 1, row r + 1); returns[k] that of security k + 1.
struct TGridProblem {
  std::vector<std::vector<std::string>> gridRows;
  std::vector<std::string> returns;
};

// The three tables and a calculator over them that is never started.
class TCalcHarness {
 public:
  TCalcHarness(const TGridProblem& problem, Extended targetReturn)
      : count_(static_cast<int>(problem.returns.size())),
        grid_(count_ + 1, count_ + 1),
        returnsList_(2, count_ + 1),
        weightsList_(2, count_ + 1) {
    for (int r = 1; r <= count_; ++r) {
      returnsList_.SetCell(1, r, problem.returns[r - 1]);
      for (int c = 1; c <= count_; ++c) grid_.SetCell(c, r, problem.gridRows[r - 1][c - 1]);
    }
    calculator_ = std::make_unique<TPackageCalculator>(&grid_, &returnsList_, &weightsList_,
                                                       targetReturn, &reporter);
    calculator_->SetFreeOnTerminate(false);
  }

  TPackageCalculator& Calc() { return *calculator_; }
  // Destroys the calculator now, so that a test can look at what remains.
  void Destroy() { calculator_.reset(); }

  TRecordingReporter reporter;

 private:
  int count_;
  TMemoryTable grid_;
  TMemoryTable returnsList_;
  TMemoryTable weightsList_;
  std::unique_ptr<TPackageCalculator> calculator_;
};

// V = identity, security k returning k: with a target of 1.5 and two securities the weights
// are exactly 0.5 and 0.5.
inline TGridProblem IdentityProblem(int n) {
  TGridProblem problem;
  for (int k = 1; k <= n; ++k) problem.returns.push_back(std::to_string(k));
  problem.gridRows.assign(static_cast<std::size_t>(n),
                          std::vector<std::string>(static_cast<std::size_t>(n), "0"));
  for (int i = 0; i < n; ++i) problem.gridRows[i][i] = "1";
  return problem;
}

}  // namespace kelvora::test
