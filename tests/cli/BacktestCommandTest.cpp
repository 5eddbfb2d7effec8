// kelvora-backtest through its testable entry point: its outputs' shapes, its refusals and
// exit codes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/BacktestCommand.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using testing::CommandRun;

// '-' is appended after every option a test passes. RunCommandOn runs the command with input as
// its input text.
CommandRun Backtest(const std::string& input, std::vector<std::string> arguments) {
  arguments.push_back("-");
  return testing::RunCommandOn(RunBacktestCommand, arguments, input);
}

// Eight rows, the fourth left out for its empty cell: six returns, ending on the 3rd, 5th, ...
const std::string kPrices =
    "Date;A;B\n2024-01-02;10;20\n2024-01-03;11;19\n2024-01-04;12;21\n2024-01-05;;22\n"
    "2024-01-08;11;23\n2024-01-09;13;22\n2024-01-10;12;24\n2024-01-11;14;23\n";

// Six returns with a window of 3 give the first decision at the third return. The returns after it
// give three more rows, so there are five lines with the header.
TEST(BacktestCommandTest, TsvRowsRunFromTheFirstDecisionWithTheirPeriodsEndDates) {
  const CommandRun run =
      Backtest(kPrices, {"--window", "3", "--every", "2", "--rules", "equal,min-variance",
                         "--periods-per-year", "252", "--output", "tsv"});
  ASSERT_EQ(run.exitCode, kExitBacktested) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u) << run.out;
  EXPECT_EQ(rows[0], "date\tequal\tmin-variance");
  // The third return ends on 2024-01-08: the row left out joins 01-04 to 01-08.
  EXPECT_EQ(rows[1], "2024-01-08\t1\t1");
  // Only the dates of later rows are checked, since their values are not computed by hand.
  for (const char* date : {"2024-01-09\t", "2024-01-10\t", "2024-01-11\t"}) {
    EXPECT_NE(run.out.find(date), std::string::npos) << date;
  }
}

// Without --rules, both outputs must name each of the six rules listed below; target is among them
// because --target is given.
TEST(BacktestCommandTest, TextAndJsonSayEveryRule) {
  const std::vector<std::string> options = {
      "--window", "3", "--every", "2", "--target", "0.5", "--periods-per-year", "252"};
  std::vector<std::string> json = options;
  json.insert(json.end(), {"--output", "json"});
  const CommandRun text = Backtest(kPrices, options);
  const CommandRun structured = Backtest(kPrices, json);
  ASSERT_EQ(text.exitCode, kExitBacktested) << text.err;
  ASSERT_EQ(structured.exitCode, kExitBacktested) << structured.err;
  for (const char* rule :
       {"target", "long-only", "min-variance", "min-variance-long-only", "equal", "max-sharpe"}) {
    EXPECT_NE(text.out.find(std::string(rule) + ": стоимость"), std::string::npos) << rule;
    EXPECT_NE(structured.out.find("\"rule\": \"" + std::string(rule) + "\""), std::string::npos)
        << rule;
  }
  // The JSON output carries the security names taken from the header line.
  EXPECT_NE(structured.out.find("\"names\": [\"A\", \"B\"]"), std::string::npos);
}

TEST(BacktestCommandTest, BadCommandLinesAndHistoriesExitWithTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string history;
    const char* message;
  };
  const std::string bad = "Date;A;B\n2024-01-02;10;20\n2024-01-03;x;19\n2024-01-04;12;21\n";
  const std::vector<Case> cases = {
      {{"--rules", "target"}, kPrices, "правилу target нужна целевая доходность: --target E"},
      {{"--rules", "equal,best"}, kPrices, "--rules: нет правила «best»"},
      {{"--rules", "equal,equal"}, kPrices, "правило «equal» названо дважды"},
      {{"--window", "1"}, kPrices, "--window: нужно целое число не меньше 2, а не «1»"},
      {{"--every", "0"}, kPrices, "--every: нужно целое число не меньше 1"},
      {{"--cost", "-5"}, kPrices, "--cost: нужно число не меньше 0, а не «-5»"},
      {{"--risk-free", "abc"}, kPrices, "--risk-free: нужно число, а не «abc»"},
      {{"--output", "xml"}, kPrices, "ожидалось text, tsv или json"},
      {{"--returns", "--log"}, kPrices, "--log относится к ценам"},
      {{}, bad, "Строка 3"},
      {{"--window", "2"}, kPrices, "окно в 2 доходностей не больше числа бумаг (2)"},
      {{"--window", "6"}, kPrices, "в истории 6 доходностей, а окно — 6"},
  };
  // Every refusal must exit with kExitBadBacktest, name its reason on err and write nothing to
  // out.
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    // --periods-per-year is added to each case, so the case fails only for its own fault.
    arguments.insert(arguments.end(), {"--periods-per-year", "252"});
    const CommandRun run = Backtest(c.history, arguments);
    EXPECT_EQ(run.exitCode, kExitBadBacktest) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
}

TEST(BacktestCommandTest, AFailedWriteExitsWithOne) {
  std::istringstream in(kPrices);
  std::ostringstream out;
  std::ostringstream err;
  // With badbit set, every write to out fails from the first result line on.
  out.setstate(std::ios::badbit);
  const int code = RunBacktestCommand({"--window", "3", "--rules", "equal", "-"}, in, out, err);
  EXPECT_EQ(code, kExitBacktestFailure);
  EXPECT_NE(err.str().find("не удаётся записать результат"), std::string::npos) << err.str();
}

// --help prints the usage text and a newline to out, and exits with the same code as a finished
// backtest.
TEST(BacktestCommandTest, HelpExitsWithZero) {
  const CommandRun run = testing::RunCommandOn(RunBacktestCommand, {"--help"}, "");
  EXPECT_EQ(run.exitCode, kExitBacktested);
  EXPECT_EQ(run.out, std::string(kBacktestUsage) + "\n");
}

}  // namespace
}  // namespace kelvora
