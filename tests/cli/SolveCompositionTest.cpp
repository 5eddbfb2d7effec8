// kelvora-solve's weights along the frontier (--composition) and the contributions of an
// answer read from a text file, whose matrix the solve overwrites.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/SolveCommand.h"
#include "platform/Extended.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using Row = std::vector<std::string>;

testing::CommandRun Solve(std::vector<std::string> arguments, const std::string& input = "") {
  return testing::RunCommandOn(RunSolveCommand, arguments, input);
}

Extended Parsed(const std::string& text) {
  Extended value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

std::vector<Row> TsvRows(const std::string& out) {
  std::vector<Row> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    Row& row = rows.emplace_back();
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) row.push_back(field);
  }
  return rows;
}

// Three securities with returns 0.1, 0.15, 0.2; "-" leaves the target to the solver.
std::string ThreeSecurities(const char* target) {
  return std::string("3\n") + target + "\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
}

const Extended kReturns[] = {0.1L, 0.15L, 0.2L};

struct CornerCase {
  const char* mode;
  std::string file;  // empty: three securities on standard input
  std::size_t count;
};

// The corners are those of --frontier, digit for digit; between them the weights are the
// straight line through the two around; the returns rise from the least to the greatest.
// Without short sales, and under the example's weight limits.
TEST(SolveCompositionTest, CornerRowsMeetTheCornersAndLieOnTheLinesBetween) {
  const CornerCase cases[] = {
      {"--long-only", "-", 3},
      {"--constrained", std::string(KELVORA_EXAMPLES_DIR) + "/weight-limits.txt", 4},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string input = c.file == "-" ? ThreeSecurities("-") : std::string();
    const testing::CommandRun run =
        Solve({c.mode, "--separator", ".", "--composition", "--points", "7", c.file}, input);
    ASSERT_EQ(run.exitCode, kExitSolved) << run.err;
    // --frontier alone is the long-only frontier.
    std::vector<std::string> frontierArguments = {"--separator", ".",   "--frontier",
                                                  "--output",    "tsv", c.file};
    if (c.mode == std::string("--constrained"))
      frontierArguments.insert(frontierArguments.begin(), c.mode);
    const testing::CommandRun frontier = Solve(frontierArguments, input);
    const std::vector<Row> rows = TsvRows(run.out);
    const std::vector<Row> corners = TsvRows(frontier.out);
    ASSERT_EQ(rows[0].size(), c.count + 2);
    EXPECT_EQ(rows[0][1], "corner");
    std::vector<const Row*> cornerRows;
    int even = 0;
    for (std::size_t k = 1; k < rows.size(); ++k) {
      ASSERT_EQ(rows[k].size(), c.count + 2) << run.out;
      if (k > 1) {
        EXPECT_LT(Parsed(rows[k - 1][0]), Parsed(rows[k][0])) << run.out;
      }
      if (rows[k][1] == "1") {
        cornerRows.push_back(&rows[k]);
      } else {
        ++even;
      }
    }
    ASSERT_EQ(cornerRows.size() + 1, corners.size()) << run.out << frontier.out;
    for (std::size_t k = 0; k < cornerRows.size(); ++k) {
      const Row& ours = *cornerRows[k];
      const Row& theirs = corners[k + 1];
      EXPECT_EQ(ours[0], theirs[0]);
      EXPECT_EQ(Row(ours.begin() + 2, ours.end()), Row(theirs.begin() + 2, theirs.end()));
    }
    // The least and the greatest returns are corners; the five returns between are not.
    EXPECT_EQ(even, 5);
    for (std::size_t k = 2; k + 1 < rows.size(); ++k) {
      if (rows[k][1] == "1") continue;
      std::size_t below = k - 1;
      while (rows[below][1] != "1") --below;
      std::size_t above = k + 1;
      while (rows[above][1] != "1") ++above;
      const Extended e0 = Parsed(rows[below][0]);
      const Extended t = (Parsed(rows[k][0]) - e0) / (Parsed(rows[above][0]) - e0);
      for (std::size_t i = 2; i < rows[k].size(); ++i) {
        const Extended line = (1 - t) * Parsed(rows[below][i]) + t * Parsed(rows[above][i]);
        EXPECT_NEAR(static_cast<double>(Parsed(rows[k][i]) - line), 0.0, 1e-18) << run.out;
      }
    }
  }
}

// Every row sums to one and reaches its return; the row at the target is the answer.
TEST(SolveCompositionTest, UnconstrainedRowsAreAnswersAtTheirReturns) {
  for (const char* const input : {"txt", "csv"}) {
    const std::string file = std::string(KELVORA_EXAMPLES_DIR) + "/three-securities." + input;
    const testing::CommandRun run =
        Solve({"--separator", ".", "--composition", "--points", "5", file});
    ASSERT_EQ(run.exitCode, kExitSolved) << run.err;
    const std::vector<Row> rows = TsvRows(run.out);
    ASSERT_EQ(rows.size(), 6u) << run.out;
    for (std::size_t k = 1; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k][1], "0");
      Extended sum = 0;
      Extended ret = 0;
      for (std::size_t i = 0; i < 3; ++i) {
        sum += Parsed(rows[k][i + 2]);
        ret += kReturns[i] * Parsed(rows[k][i + 2]);
      }
      EXPECT_NEAR(static_cast<double>(sum - 1), 0.0, 1e-18) << rows[k][0];
      EXPECT_NEAR(static_cast<double>(ret - Parsed(rows[k][0])), 0.0, 1e-18) << rows[k][0];
    }
    EXPECT_EQ(rows[1][0], "0.100000000000000000001");
    // 0.15, the example's target: 15/44, 7/22, 15/44.
    const Extended answer[] = {15.0L / 44, 7.0L / 22, 15.0L / 44};
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(static_cast<double>(Parsed(rows[3][i + 2]) - answer[i]), 0.0, 1e-18) << input;
  }
}

struct RefusalCase {
  std::vector<std::string> arguments;
  std::string input;
  int exitCode;
  std::string message;
};

TEST(SolveCompositionTest, RefusesWhatHasNoComposition) {
  const std::string three = ThreeSecurities("0.15");
  const RefusalCase cases[] = {
      {{"--composition", "--check", "-"}, three, kExitBadInput, "несовместимо"},
      {{"--composition", "--frontier", "-"}, three, kExitBadInput, "несовместимо"},
      {{"--composition", "--points", "1", "-"}, three, kExitBadInput, "--points \"1\""},
      {{"--composition", "--points=1e3", "-"}, three, kExitBadInput, "--points \"1e3\""},
      {{"--composition", "--points", "100002", "-"}, three, kExitBadInput, "от 2 до 100001"},
      // Equal returns: the target picks no portfolio, and there is no frontier to follow.
      {{"--composition", "-"}, "2\n0.1\n0.1 0.1\n1 0\n0 1\n", kExitNoSolution, "нет границы"},
  };
  for (const RefusalCase& c : cases) {
    const testing::CommandRun run = Solve(c.arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Read from a text file the matrix is loaded straight into the solver, which overwrites it;
// the contributions still come from V, taken as its symmetric part. In the example V(1, 2) =
// 0.03125 and V(2, 1) = 0: the answer is (1.6, 1.6) and, with the mean 0.015625 off the
// diagonal, V w = (0.125, 0.425), w'V w = 0.88.
TEST(SolveCompositionTest, TextFileContributionsReadTheSymmetricPartOfV) {
  const testing::CommandRun run =
      Solve({"--output", "tsv", std::string(KELVORA_EXAMPLES_DIR) + "/unsymmetric-2x2.txt"});
  ASSERT_EQ(run.exitCode, kExitSolved) << run.err;
  const std::vector<Row> rows = TsvRows(run.out);
  ASSERT_EQ(rows.size(), 4u) << run.out;
  const Extended vw[] = {0.125L, 0.425L};
  const Extended sigma = std::sqrt(0.88L);
  for (std::size_t k = 1; k <= 2; ++k) {
    EXPECT_NEAR(static_cast<double>(Parsed(rows[k][2]) - 1.6L), 0.0, 1e-17) << run.out;
    EXPECT_NEAR(static_cast<double>(Parsed(rows[k][4]) - vw[k - 1] / sigma), 0.0, 1e-17);
    EXPECT_NEAR(static_cast<double>(Parsed(rows[k][6]) - 100 * 1.6L * vw[k - 1] / 0.88L), 0.0,
                1e-14);
  }
  // The answer's own risk stays the closed form's sqrt(0.125).
  EXPECT_NEAR(static_cast<double>(Parsed(rows[3][2]) - std::sqrt(0.125L)), 0.0, 1e-18);
}

}  // namespace
}  // namespace kelvora
