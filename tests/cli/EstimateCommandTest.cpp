// kelvora-estimate through its testable entry point: what it writes, its options, its
// failures and exit codes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/EstimateCommand.h"
#include "cli/SolveCommand.h"
#include "kelvora/Version.h"
#include "problem/ProblemTextFile.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using testing::CommandRun;

CommandRun Estimate(const std::string& input, std::vector<std::string> arguments) {
  arguments.push_back("-");
  return testing::RunCommandOn(RunEstimateCommand, arguments, input);
}

// Newest first, one date with an empty cell.
const std::string kPrices =
    "Date;A;B;C\n2024-01-09;1;2;\n2024-01-08;1;2;8\n2024-01-05;2;2;2\n2024-01-04;1;4;2\n"
    "2024-01-03;2;2;4\n2024-01-02;1;1;1\n";

TEST(EstimateCommandTest, WritesTheReportAsCommentsAndTheLibrarysProblem) {
  const CommandRun run = Estimate(kPrices, {"--shrink", "--target", "0.2"});
  ASSERT_EQ(run.exitCode, kExitEstimated) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* part :
       {"бумаг: 3 (A; B; C)", "пропущено дат: 1", "доходностей: 4", "даты: 2024-01-02 – 2024-01-08",
        "от новых к старым", "периодов в году: 252 (по датам)", "интенсивность сжатия: "}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
  std::istringstream written(run.out);
  const Problem problem = ReadProblemTextFile(written).problem;
  EstimateOptions options;
  options.shrink = true;
  options.targetReturn = "0.2";
  Problem expected = EstimateProblem(kPrices, options).problem;
  expected.names.clear();  // the text format has no names
  EXPECT_EQ(problem, expected);
  // Each security's newest price: C's last cell is empty, so its price is the day before's.
  EXPECT_EQ(problem.order.prices, (std::vector<std::string>{"1", "2", "8"}));
}

// Without --target the problem leaves its target to kelvora-solve, which solves it for the
// minimum-variance portfolio's return rather than for a target of 0.
TEST(EstimateCommandTest, WithoutATargetTheSolverTakesTheMinimumVarianceReturn) {
  const CommandRun estimated = Estimate(kPrices, {"--separator", "."});
  ASSERT_EQ(estimated.exitCode, kExitEstimated) << estimated.err;
  EXPECT_NE(estimated.out.find("# целевая доходность не задана"), std::string::npos)
      << estimated.out;
  std::istringstream written(estimated.out);
  EXPECT_EQ(ReadProblemTextFile(written).problem.targetReturn, "-");
  const CommandRun solved =
      testing::RunCommandOn(RunSolveCommand, {"--separator", ".", "-"}, estimated.out);
  EXPECT_EQ(solved.exitCode, kExitSolved) << solved.err;
  EXPECT_NE(solved.err.find("взята доходность портфеля наименьшего риска"), std::string::npos)
      << solved.err;
  // The history's last prices make the order without a line added by hand.
  const CommandRun ordered = testing::RunCommandOn(
      RunSolveCommand, {"--separator", ".", "--allocate", "1000", "-"}, estimated.out);
  EXPECT_EQ(ordered.exitCode, kExitSolved) << ordered.err;
  EXPECT_NE(ordered.out.find("cash\t"), std::string::npos) << ordered.out;
}

TEST(EstimateCommandTest, OptionsReachTheEstimate) {
  const CommandRun run = Estimate("1;1;3\n-0,5;1;-0,5\n1;-0,5;0\n-0,5;0;3\n",
                                  {"--returns", "--periods-per-year=12", "--separator", ","});
  ASSERT_EQ(run.exitCode, kExitEstimated) << run.err;
  // 12 x the mean of 1, -0.5, 1, -0.5.
  EXPECT_NE(run.out.find("\n3\n-\n3 4,5 16,5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("периодов в году: 12\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("price"), std::string::npos) << "returns carry no prices\n" << run.out;

  const CommandRun log = Estimate(kPrices, {"--log", "--periods-per-year", "1"});
  ASSERT_EQ(log.exitCode, kExitEstimated) << log.err;
  // ln 2 / 4, the mean of B.
  EXPECT_NE(log.out.find("\n3\n-\n0 0.173286795139986327"), std::string::npos) << log.out;
}

TEST(EstimateCommandTest, BadCommandLinesAndHistoriesExitWithTwo) {
  const std::vector<std::vector<std::string>> badLines = {{"--periods-per-year", "0"},
                                                          {"--periods-per-year=x"},
                                                          {"--target", "abc"},
                                                          {"--returns", "--log"},
                                                          {"--unknown"},
                                                          {"--separator", "1"},
                                                          {"--separator", ";"},
                                                          {"--separator", "#"},
                                                          {"other.csv"},
                                                          {"--periods-per-year"}};
  for (const auto& arguments : badLines) {
    const CommandRun run = Estimate(kPrices, arguments);
    EXPECT_EQ(run.exitCode, kExitBadHistory) << arguments[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("использование: kelvora-estimate"), std::string::npos) << run.err;
  }
  const CommandRun bad = Estimate("Date;A;B\n2024-01-02;1;2\n2024-01-03;1;x\n", {});
  EXPECT_EQ(bad.exitCode, kExitBadHistory);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "kelvora-estimate: стандартный ввод: Строка 3, столбец 3 («B»): не число: «x»\n");

  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunEstimateCommand({"/nonexistent/prices.csv"}, in, out, err), kExitBadHistory);
  EXPECT_EQ(err.str(),
            "kelvora-estimate: не удаётся открыть /nonexistent/prices.csv: нет такого файла или "
            "каталога\n");
}

// Fewer returns than securities: the problem is written (exit 0), and standard error says the
// matrix is singular and how to mend it; shrinkage mends it and silences the warning.
TEST(EstimateCommandTest, ASingularMatrixIsSaidWithItsMend) {
  std::string history = "Date";
  for (int s = 1; s <= 4; ++s) history += ";S" + std::to_string(s);
  const char* prices[] = {"1;2;3;4", "2;2;4;5", "1;3;4;4", "2;2;3;6"};
  for (int t = 0; t < 4; ++t) history += "\n2024-01-0" + std::to_string(t + 2) + ";" + prices[t];
  history += "\n";
  const CommandRun singular = Estimate(history, {});
  EXPECT_EQ(singular.exitCode, kExitEstimated);
  EXPECT_EQ(singular.err,
            "kelvora-estimate: предупреждение: ковариационная матрица вырождена: по 3 "
            "доходностям её ранг не больше 2, а бумаг 4, и риск по ней вышел бы ложно близким к "
            "нулю; сжатие (--shrink) делает матрицу невырожденной\n");
  EXPECT_NE(singular.out.find("\n4\n-\n"), std::string::npos) << singular.out;
  const CommandRun shrunk = Estimate(history, {"--shrink"});
  EXPECT_EQ(shrunk.exitCode, kExitEstimated);
  EXPECT_EQ(shrunk.err, "");
  // Two securities are their own shrinkage target: the intensity is 0 and cannot mend two
  // returns, so the warning stays, without the advice.
  const CommandRun pair =
      Estimate("Date;A;B\n2024-01-02;1;2\n2024-01-03;2;3\n2024-01-04;1;6\n", {"--shrink"});
  EXPECT_EQ(pair.exitCode, kExitEstimated);
  EXPECT_EQ(pair.err,
            "kelvora-estimate: предупреждение: ковариационная матрица вырождена: по 2 "
            "доходностям её ранг не больше 1, а бумаг 2, и риск по ней вышел бы ложно близким к "
            "нулю\n");
}

TEST(EstimateCommandTest, HelpAndVersion) {
  std::istringstream in;
  std::ostringstream help, version, err;
  EXPECT_EQ(RunEstimateCommand({"--help"}, in, help, err), kExitEstimated);
  EXPECT_TRUE(help.str().starts_with("использование: kelvora-estimate")) << help.str();
  // Every option the command takes is explained.
  for (const char* option : {"--returns", "--log", "--periods-per-year K", "--shrink", "--target E",
                             "--separator C", "--help", "--version"}) {
    EXPECT_NE(help.str().find(std::string("\n  ") + option), std::string::npos) << option;
  }
  EXPECT_EQ(RunEstimateCommand({"--version"}, in, version, err), kExitEstimated);
  EXPECT_EQ(version.str(), std::string("kelvora-estimate ") + kVersion + "\n");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace kelvora
