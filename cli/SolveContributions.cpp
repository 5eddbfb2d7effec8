/*
 * Builds the risk contributions and the --composition table from data each solve already holds.
 * KeptStorageCovariance must be built before the closed-form solve overwrites cov. It copies V's
 * diagonal, folds V's symmetric part into the strict upper triangle of storage.inversePrev, and
 * records the range of the returns. Its Cell later reads V back from those places.
 * WriteLineComposition combines that range with the solve's sums to make the unconstrained line,
 * while RunLongOnlyComposition solves the long-only frontier and takes its corners. Both print
 * through CompositionOutputText and report a composition that could not be made as exit 3.
 */
#include "cli/SolveContributions.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <sstream>
#include <utility>

#include "calc/LongOnlyComposition.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"
#include "cli/ResultOutput.h"
#include "cli/SolveCommand.h"
#include "problem/ProblemValues.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-solve";

// One stop flag that stays false, shared by the contribution and sampling calls here, which
// therefore always run to the end.
const std::atomic<bool> kNeverStop{false};

std::string CompositionFailureText(CompositionStatus status) {
  // NoFrontier gets its own reason (equal returns or a V that is not positive definite); every
  // other unsolved status gets the general text.
  return status == CompositionStatus::NoFrontier
             ? "у задачи нет границы: ожидаемые доходности все равны или ковариационная "
               "матрица не положительно определена"
             : "состав по границе не вычислен";
}

}  // namespace

KeptStorageCovariance::KeptStorageCovariance(const ClosedFormStorage& s)
    : upper_(s.inversePrev), diagonal_(s.count) {
  // Reads cov, which the solve overwrites, so the order of construction before the solve is what
  // keeps V.
  for (std::uint32_t i = 0; i < s.count; ++i) {
    diagonal_[i] = s.cov[i][i];
    for (std::uint32_t j = i + 1; j < s.count; ++j) {
      const Extended a = s.cov[i][j];
      const Extended b = s.cov[j][i];
      // Equal cells are stored unchanged, so a symmetric V keeps its exact values. Otherwise the
      // mean is taken, each half formed before adding so that two large cells cannot overflow the
      // sum; 0.3 and 0.5 give 0.15 + 0.25 = 0.4.
      s.inversePrev[i][j] = a == b ? a : a / 2 + b / 2;
    }
  }
  // With no securities, minmax_element would return the end pointer, which must not be read; the
  // range then stays 0 to 0.
  if (s.count > 0) {
    const auto [lo, hi] = std::minmax_element(s.returns, s.returns + s.count);
    minReturn_ = *lo;
    maxReturn_ = *hi;
  }
}

CovarianceCell KeptStorageCovariance::Cell() const {
  // Captures this, so the reader is valid only while this object and the storage that upper_
  // points into both live. The diagonal comes from the copy and every other cell from upper_.
  return [this](std::uint32_t i, std::uint32_t j) { return i == j ? diagonal_[i] : upper_[i][j]; };
}

RiskContributions ContributionsOf(const std::vector<Extended>& weights,
                                  const CovarianceCell& cell) {
  return ComputeRiskContributions(weights, cell, kNeverStop);
}

std::string CompositionOutputText(const FrontierComposition& composition, int points) {
  const CompositionSample sample = SampleComposition(composition, points, kNeverStop);
  std::ostringstream text;
  text << "return\tcorner";
  // Security columns are numbered from 1, so three securities give the header return, corner, 1,
  // 2, 3.
  for (std::uint32_t i = 0; i < composition.Count(); ++i) text << '\t' << i + 1;
  text << '\n';
  for (const CompositionPoint& p : sample.points) {
    text << RawNumberText(p.ret) << '\t' << (p.corner ? 1 : 0);
    for (const Extended w : p.weights) text << '\t' << RawNumberText(w);
    text << '\n';
  }
  // A stream that failed while growing is reported as out of memory rather than yielding a cut-off
  // table.
  if (!text) throw std::bad_alloc();
  return text.str();
}

int WriteLineComposition(const ClosedFormResult& result, const ClosedFormStorage& storage,
                         const KeptStorageCovariance& kept, int points, std::string& out,
                         std::ostream& err) {
  // The line is built from the solve's sums and the invOnes and invReturns vectors left in
  // storage, bounded by the return range that was kept before the solve.
  const CompositionResult line = LineComposition(result.sums, storage.invOnes, storage.invReturns,
                                                 storage.count, kept.MinReturn(), kept.MaxReturn());
  if (line.status != CompositionStatus::Solved) {
    err << kCommandName << ": " << CompositionFailureText(line.status) << '\n';
    return kExitNoSolution;
  }
  // Only the first composition is printed. The table goes into a string, so the caller chooses
  // when to write it.
  out = CompositionOutputText(line.composition.front(), points);
  return kExitSolved;
}

int RunLongOnlyComposition(const Problem& problem, char separator, int points, std::ostream& out,
                           std::ostream& err) {
  // Reads the returns and V only; no target is needed for corner portfolios.
  ProblemValues values = ReadMatrixValues(problem, separator);
  LongOnlySolver solver(static_cast<std::uint32_t>(values.count), std::move(values.returns),
                        std::move(values.cov));
  // The temporary flag stays false for the whole call, so the frontier is never stopped.
  const LongOnlyFrontier& frontier = solver.Solve(std::atomic<bool>{false});
  if (frontier.status != LongOnlyStatus::Solved) {
    err << kCommandName << ": " << LongOnlyMessage(frontier) << '\n';
    return kExitNoSolution;
  }
  const CompositionResult corners = LongOnlyComposition(frontier);
  if (corners.status != CompositionStatus::Solved) {
    err << kCommandName << ": " << CompositionFailureText(corners.status) << '\n';
    return kExitNoSolution;
  }
  // Flushed so the whole table has been handed to `out` before the exit code is returned.
  out << CompositionOutputText(corners.composition.front(), points) << std::flush;
  return kExitSolved;
}

}  // namespace kelvora
