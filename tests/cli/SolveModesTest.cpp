// kelvora-solve's modes beside the closed-form answer: --check, --long-only, --frontier.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ResultOutput.h"
#include "cli/SolveCommand.h"
#include "cli/SolveModes.h"
#include "platform/FloatConvert.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using testing::CommandRun;

// Runs RunSolveCommand through testing::RunCommandOn with the given text as the input; the empty
// default serves runs that read a named file.
CommandRun RunCommand(std::vector<std::string> arguments, const std::string& input = {}) {
  return testing::RunCommandOn(RunSolveCommand, arguments, input);
}

std::string Example(const char* name) {
  return std::string(KELVORA_EXAMPLES_DIR) + "/" + name;
}

// Three securities; the target decides whether the long-only answer exists.
std::string ThreeSecurities(const char* target) {
  // The layout is the count, the target, the three returns 0.1, 0.15 and 0.2, then three
  // covariance rows. Long-only targets are reachable only within [0.1, 0.2].
  return std::string("3\n") + target + "\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
}

// A --check case: the example file, its expected exit code, and the findings expected on standard
// output, empty when there are none.
struct CheckCase {
  const char* file;
  int exitCode;
  std::string findings;
};

TEST(SolveModesTest, CheckPrintsTheFindingsOfEachExample) {
  const CheckCase cases[] = {
      {"three-securities.txt", kExitSolved, ""},
      {"unsymmetric-2x2.txt", kExitFindings, "Ковариации бумаг 1 и 2 различаются: 0 и 0.03125\n"},
      {"not-positive-definite.txt", kExitFindings,
       "Корреляция бумаг 1 и 2 равна 2, вне отрезка [-1; 1]: ковариация 2 при дисперсиях 1 и "
       "1\nКомбинация бумаг 1 и 2 имеет отрицательную дисперсию: -1\n"},
      {"singular-2x2.txt", kExitFindings, "Бумаги 1 и 2 линейно зависимы: матрица вырождена\n"},
  };
  for (const CheckCase& c : cases) {
    // --separator "." keeps the numbers in the findings, such as 0.03125, written with a point.
    const CommandRun run = RunCommand({"--separator", ".", "--check", Example(c.file)});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.file << run.err;
    EXPECT_EQ(run.out, c.findings) << c.file;
  }
}

TEST(SolveModesTest, LongOnlyMatchesTheFreeAnswerWhereNoWeightIsShortAndRefusesTheUnreachable) {
  // At 0.15 every free weight lies in [0, 1], so both answers agree.
  const CommandRun inside =
      RunCommand({"--long-only", "--separator", ".", "-"}, ThreeSecurities("0.15"));
  EXPECT_EQ(inside.exitCode, kExitSolved) << inside.err;
  // The same text as the free closed-form answer for this problem at 0.15.
  EXPECT_EQ(inside.out, "1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\nrisk\t0.1971386222\n");
  // At the highest return only the last security can be held.
  const CommandRun top =
      RunCommand({"--long-only", "--separator", ".", "-"}, ThreeSecurities("0.2"));
  // Return 0.2 is reached only by security 3 alone, and its risk is sqrt(0.16) = 0.4.
  EXPECT_EQ(top.out, "1\t0\n2\t0\n3\t1\nrisk\t0.4\n");
  const CommandRun beyond =
      RunCommand({"--long-only", "--separator", ".", "-"}, ThreeSecurities("0.25"));
  // 0.25 exceeds the largest return, so the command refuses with the reachable range [lowest;
  // highest return] and prints nothing on standard output.
  EXPECT_EQ(beyond.exitCode, kExitNoSolution);
  EXPECT_EQ(beyond.out, "");
  EXPECT_NE(beyond.err.find("вне диапазона [0.1; 0.2]"), std::string::npos) << beyond.err;
}

TEST(SolveModesTest, FrontierListsCornersByReturnFromLowestToHighest) {
  const CommandRun run =
      RunCommand({"--frontier", "--separator", ".", "-"}, ThreeSecurities("0.15"));
  ASSERT_EQ(run.exitCode, kExitSolved) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_GE(rows.size(), 3u);
  // Each row holds the return, the risk, then the three weights. The first corner is security 1
  // alone, with risk sqrt(0.04) = 0.2; the last is security 3 alone, with risk 0.4.
  EXPECT_EQ(rows.front(), "0.1\t0.2\t1\t0\t0");
  EXPECT_EQ(rows.back(), "0.2\t0.4\t0\t0\t1");
}

// Two uncorrelated securities of variance 1 and returns 0 and 1, named in a table: every
// corner and the answer at 0.5 are binary fractions, the risk there sqrt(1/2).
const char* const kTwoNamed = "Бумага;А;Б\nДоходность;0;1\nА;1;0\nБ;0;1\nЦелевая доходность;0,5\n";

struct OutputCase {
  const char* mode;
  const char* form;
  std::string expected;
};

TEST(SolveModesTest, LongOnlyAndFrontierPrintEveryOutputForm) {
  // At weights (0.5, 0.5) the risk is sqrt(1/2), the marginal risk 0.5 / sqrt(1/2), and the
  // diversification ratio (0.5·1 + 0.5·1) / sqrt(1/2).
  const std::string root = RawNumberText(std::sqrt(0.5L));
  // V w = (1/2, 1/2): each security carries half the risk and half the variance.
  const std::string marginal = RawNumberText(0.5L / std::sqrt(0.5L));
  const std::string half = RawNumberText(0.5L * (0.5L / std::sqrt(0.5L)));
  const std::string ratio = RawNumberText(1.0L / std::sqrt(0.5L));
  // Raw values in tsv and json keep a point, while the "text" fields and the text form use the ','
  // asked for. Frontier TSV headers number the securities, and frontier JSON lists the names.
  const OutputCase cases[] = {
      {"--long-only", "text", "1\t0,5\n2\t0,5\nrisk\t0,7071067812\n"},
      {"--long-only", "tsv",
       "security\tname\tweight\ttext\tmarginal\tcontribution\tshare\n1\tА\t0.5\t0,5\t" + marginal +
           "\t" + half + "\t50\n2\tБ\t0.5\t0,5\t" + marginal + "\t" + half + "\t50\nrisk\t\t" +
           root + "\t0,7071067812\n"},
      {"--long-only", "json",
       "{\n  \"weights\": [\n"
       "    {\"security\": 1, \"name\": \"А\", \"weight\": 0.5, \"text\": \"0,5\", \"marginal\": " +
           marginal + ", \"contribution\": " + half +
           ", \"share\": 50},\n"
           "    {\"security\": 2, \"name\": \"Б\", \"weight\": 0.5, \"text\": \"0,5\", "
           "\"marginal\": " +
           marginal + ", \"contribution\": " + half +
           ", \"share\": 50}\n  ],\n"
           "  \"risk\": {\"value\": " +
           root + ", \"text\": \"0,7071067812\"},\n  \"diversificationRatio\": " + ratio +
           ",\n  \"effectiveCount\": 2\n}\n"},
      {"--frontier", "text",
       "0\t1\t1\t0\n0,5\t" + FloatToStrF(std::sqrt(0.5L), TFloatFormat::ffGeneral, 18, 0, ',') +
           "\t0,5\t0,5\n1\t1\t0\t1\n"},
      {"--frontier", "tsv",
       "return\trisk\t1\t2\n0\t1\t1\t0\n0.5\t" + root + "\t0.5\t0.5\n1\t1\t0\t1\n"},
      {"--frontier", "json",
       "{\n  \"names\": [\"А\", \"Б\"],\n  \"corners\": [\n"
       "    {\"return\": 0, \"risk\": 1, \"weights\": [1, 0]},\n"
       "    {\"return\": 0.5, \"risk\": " +
           root +
           ", \"weights\": [0.5, 0.5]},\n"
           "    {\"return\": 1, \"risk\": 1, \"weights\": [0, 1]}\n  ]\n}\n"},
  };
  for (const OutputCase& c : cases) {
    const CommandRun run =
        RunCommand({c.mode, "--separator", ",", "--output", c.form, "-"}, kTwoNamed);
    EXPECT_EQ(run.exitCode, kExitSolved) << c.mode << ' ' << c.form << run.err;
    EXPECT_EQ(run.out, c.expected) << c.mode << ' ' << c.form;
  }
}

// Returns 0,1 and 0,2, every covariance 0,04: all mixes share one risk, and the long-only
// answer at 0,15 is the even mix (it was security 2 alone, return 0,2).
TEST(SolveModesTest, LongOnlyMeetsTheTargetOfPerfectlyCorrelatedSecurities) {
  // Every covariance is 0.04, so any mix has risk 0.2, and 0.5·0.1 + 0.5·0.2 meets the target
  // 0.15.
  const CommandRun run = RunCommand({"--long-only", "--separator", ".", "-"},
                                    "2\n0.15\n0.1 0.2\n0.04 0.04\n0.04 0.04\n");
  EXPECT_EQ(run.exitCode, kExitSolved) << run.err;
  EXPECT_EQ(run.out, "1\t0.5\n2\t0.5\nrisk\t0.2\n");
}

TEST(SolveModesTest, ModesExcludeEachOtherAndNeedReadableNumbers) {
  // --check and --frontier together are refused before any input is read.
  EXPECT_EQ(RunCommand({"--check", "--frontier", "-"}).exitCode, kExitBadInput);
  const CommandRun bad =
      RunCommand({"--long-only", "--separator", ".", "-"}, "2\n0.1\n0.1 x\n0.04 0\n0 0.09\n");
  EXPECT_EQ(bad.exitCode, kExitBadInput);
  EXPECT_NE(bad.err.find("доходность бумаги 2 не число"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace kelvora
