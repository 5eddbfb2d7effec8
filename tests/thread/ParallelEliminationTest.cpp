// The elimination shared among threads gives the results, the faults and the stops of one
// thread, bit for bit and at the same step, whatever the number of workers. Small problems
// are forced onto the threads through minParallelSize.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/Elimination.h"
#include "support/WrittenOrderSolve.h"

namespace kelvora::testing {
namespace {

enum class Family {
  // Diagonally dominant, no pivot comes near zero.
  Dense,
  // Mostly exact zeros and diagonals of either sign: zero factors and negative pivots, where
  // the zeros' signs differ once the inverse's identity columns are left alone.
  SparseIndefinite,
  // Row and column `step` decoupled from the earlier ones, with a zero diagonal: the pivot
  // of step `step` is exactly zero.
  ZeroPivot,
  // As ZeroPivot with a huge pivot row and one huge factor in row `row`: the product
  // overflows at step `step` in that row alone, on one worker.
  OverflowInOneRow,
  // As ZeroPivot with a pivot of 1e-4000: huge but finite values from then on.
  TinyPivot,
  // Every element 0.25: step 0 leaves row 1 exactly zero, step 1 divides 0 by 0.
  Singular,
};

struct CorpusCase {
  const char* name;
  Family family;
  std::uint32_t n;
  unsigned seed;
  bool symmetric = true;
  std::uint32_t step = 0;
  std::uint32_t row = 0;

  friend void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.name; }
};

struct Problem {
  Matrix v;
  Row returns;
  Extended target;
};

Problem MakeProblem(const CorpusCase& c) {
  std::mt19937_64 random(c.seed);
  std::uniform_real_distribution<double> offDiagonal(-1.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_real_distribution<double> yield(0.01, 0.3);
  const std::uint32_t n = c.n;
  Problem p{Matrix(n, Row(n, 0.0L)), Row(n), yield(random)};
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) {
      if (c.symmetric && j < i) {
        p.v[i][j] = p.v[j][i];
      } else if (i == j) {
        const Extended sign = c.family == Family::SparseIndefinite && unit(random) < 0.5 ? -1 : 1;
        p.v[i][j] = sign * (n + unit(random));
      } else if (c.family != Family::SparseIndefinite || unit(random) < 0.3) {
        p.v[i][j] = offDiagonal(random);
      }
    }
    p.returns[i] = yield(random);
  }
  const std::uint32_t s = c.step;
  switch (c.family) {
    case Family::Dense:
    case Family::SparseIndefinite:
      break;
    case Family::ZeroPivot:
    case Family::OverflowInOneRow:
    case Family::TinyPivot:
      for (std::uint32_t j = 0; j < s; ++j) p.v[s][j] = p.v[j][s] = 0.0L;
      p.v[s][s] = c.family == Family::ZeroPivot   ? 0.0L
                  : c.family == Family::TinyPivot ? 1e-4000L
                                                  : 1e2500L;
      if (c.family == Family::OverflowInOneRow) {
        for (std::uint32_t j = s + 1; j < n; ++j) p.v[s][j] = 1e2500L;
        p.v[c.row][s] = 1e2500L;
      }
      break;
    case Family::Singular:
      for (Row& r : p.v) r.assign(n, 0.25L);
      break;
  }
  return p;
}

bool SameBits(Extended x, Extended y) {
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  return x == y && std::signbit(x) == std::signbit(y);
}

struct KernelRun {
  ClosedFormResult result;
  std::uint32_t progressCalls = 0;
  std::uint32_t lastStepsDone = 0;
};

// `stopAtStep`: the progress callback requests the stop once that many steps are done.
KernelRun RunKernel(const Problem& problem, unsigned workers, std::uint32_t stopAtStep = ~0u) {
  const auto n = static_cast<std::uint32_t>(problem.returns.size());
  ClosedFormBuffers buffers(n);
  const ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = problem.returns[i];
    for (std::uint32_t j = 0; j < n; ++j) s.cov[i][j] = problem.v[i][j];
  }
  KernelRun run;
  std::atomic<bool> stop{stopAtStep == 0};
  ClosedFormOptions options;
  options.workers = workers;
  options.minParallelSize = 0;
  options.progress = [&](std::uint32_t stepsDone) {
    ++run.progressCalls;
    run.lastStepsDone = stepsDone;
    if (stepsDone == stopAtStep) stop = true;
  };
  run.result = SolveClosedForm(s, problem.target, stop, options);
  return run;
}

class ParallelEliminationTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(ParallelEliminationTest, GivesTheWrittenOrdersResultsAndFaultsWithAnyNumberOfWorkers) {
  const CorpusCase& c = GetParam();
  const Problem problem = MakeProblem(c);
  const WrittenOrderResult expected = WrittenOrderSolve(problem.v, problem.returns, problem.target);
  // The fault families must fault where they aim, or the corpus tests less than it claims.
  if (c.family == Family::ZeroPivot || c.family == Family::OverflowInOneRow ||
      c.family == Family::Singular) {
    ASSERT_EQ(expected.status, c.family == Family::OverflowInOneRow ? ClosedFormStatus::Overflow
                                                                    : ClosedFormStatus::ZeroPivot);
    ASSERT_EQ(expected.stepsDone, c.family == Family::Singular ? 1u : c.step);
  }
  for (const unsigned workers : {1u, 2u, 3u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    const KernelRun run = RunKernel(problem, workers);
    ASSERT_EQ(run.result.status, expected.status);
    EXPECT_EQ(run.progressCalls, expected.stepsDone);
    EXPECT_EQ(run.lastStepsDone, expected.stepsDone);
    ASSERT_EQ(run.result.weights.size(), expected.weights.size());
    for (std::size_t i = 0; i < expected.weights.size(); ++i) {
      EXPECT_TRUE(SameBits(run.result.weights[i], expected.weights[i]))
          << "weight " << i << ": " << run.result.weights[i] << " vs " << expected.weights[i];
    }
    EXPECT_TRUE(SameBits(run.result.risk, expected.risk));
  }
}

INSTANTIATE_TEST_SUITE_P(
    GeneratedCorpus, ParallelEliminationTest,
    ::testing::Values(
        CorpusCase{"Dense2", Family::Dense, 2, 1},
        CorpusCase{"Dense3Unsymmetric", Family::Dense, 3, 2, false},
        CorpusCase{"Dense7", Family::Dense, 7, 3},
        CorpusCase{"Dense16Unsymmetric", Family::Dense, 16, 4, false},
        CorpusCase{"Dense41", Family::Dense, 41, 5},
        CorpusCase{"Dense50Unsymmetric", Family::Dense, 50, 6, false},
        CorpusCase{"Sparse5", Family::SparseIndefinite, 5, 7},
        CorpusCase{"Sparse24Unsymmetric", Family::SparseIndefinite, 24, 8, false},
        CorpusCase{"Sparse37", Family::SparseIndefinite, 37, 9},
        CorpusCase{"ZeroPivotFirst", Family::ZeroPivot, 9, 10, true, 0},
        CorpusCase{"ZeroPivotMiddle", Family::ZeroPivot, 9, 11, false, 4},
        CorpusCase{"ZeroPivotLast", Family::ZeroPivot, 9, 12, true, 8},
        CorpusCase{"ZeroPivot31", Family::ZeroPivot, 31, 13, false, 17},
        CorpusCase{"OverflowFirstStepLastRow", Family::OverflowInOneRow, 12, 14, true, 0, 11},
        CorpusCase{"OverflowFirstBlock", Family::OverflowInOneRow, 30, 15, false, 3, 5},
        CorpusCase{"OverflowMiddleBlock", Family::OverflowInOneRow, 30, 16, true, 11, 15},
        CorpusCase{"OverflowLastRow", Family::OverflowInOneRow, 30, 17, false, 27, 29},
        CorpusCase{"TinyPivot10", Family::TinyPivot, 10, 18, true, 2},
        CorpusCase{"TinyPivot25", Family::TinyPivot, 25, 19, false, 12},
        CorpusCase{"Singular4", Family::Singular, 4, 20},
        CorpusCase{"Singular13", Family::Singular, 13, 21}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A stop requested between two steps ends the solve before any row of the next, on every
// number of workers; requested before the solve, before the first.
TEST(ParallelEliminationStopTest, StopSeenBeforeTheNextStep) {
  const Problem problem = MakeProblem({"", Family::Dense, 24, 30});
  for (const unsigned workers : {1u, 2u, 3u}) {
    for (const std::uint32_t stopAt : {0u, 1u, 9u, 23u}) {
      SCOPED_TRACE("workers " + std::to_string(workers) + ", stop at " + std::to_string(stopAt));
      const KernelRun run = RunKernel(problem, workers, stopAt);
      EXPECT_EQ(run.result.status, ClosedFormStatus::Stopped);
      EXPECT_EQ(run.progressCalls, stopAt);
      EXPECT_TRUE(run.result.weights.empty());
      EXPECT_EQ(run.result.risk, -1.0L);
    }
  }
}

// The window's problems (at most 100 securities) stay on the calling thread by default.
TEST(EliminationWorkersTest, ThreadsOnlyFromTheCrossoverAndNeverMoreThanRows) {
  const auto options = [](unsigned workers, std::uint32_t minParallelSize) {
    ClosedFormOptions o;
    o.workers = workers;
    o.minParallelSize = minParallelSize;
    return o;
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(EliminationWorkers(100, {}), 1u);
  EXPECT_EQ(EliminationWorkers(kParallelEliminationFrom - 1, options(4, kParallelEliminationFrom)),
            1u);
  EXPECT_EQ(EliminationWorkers(kParallelEliminationFrom, options(4, kParallelEliminationFrom)), 4u);
  EXPECT_EQ(EliminationWorkers(2000, {}), cores);
  EXPECT_EQ(EliminationWorkers(3, options(8, 0)), 3u);
  EXPECT_EQ(EliminationWorkers(1, options(8, 0)), 1u);
}

}  // namespace
}  // namespace kelvora::testing
