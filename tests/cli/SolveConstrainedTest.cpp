// kelvora-solve --constrained: the answer under the file's weight limits in every output form,
// its corners with --frontier, and each refusal with its exit code and words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/SolveCommand.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using testing::CommandRun;

// Every case runs the solve command through testing::RunCommandOn, with `input` as standard input;
// an empty default means no input at all.
CommandRun RunCommand(std::vector<std::string> arguments, const std::string& input = {}) {
  return testing::RunCommandOn(RunSolveCommand, arguments, input);
}

// Sigma = I, mu = (1, 2, 3): at E = 2 the free answer is (1/3, 1/3, 1/3).
std::string ThreeSecurities(const std::string& target, const std::string& limits) {
  // The limits text follows the three matrix rows, so it is the problem's seventh line: the
  // "строка 7, поле 3" refusal below points at the "x" in "min 0 x 0".
  return "3\n" + target + "\n1 2 3\n1 0 0\n0 1 0\n0 0 1\n" + limits;
}

// Check of the group case: 0.2 + 0.4 = 0.6 meets the limit, the return is 0.4 + 0.4 + 1.2 = 2, and
// the risk is sqrt(0.16 + 0.04 + 0.16) = 0.6.
TEST(SolveConstrainedTest, BindingLimitsInEveryOutputForm) {
  // The group {2, 3} at most 0.6 binds: (0.4, 0.2, 0.4), risk sqrt(0.36).
  const std::string problem = ThreeSecurities("2", "group \"Вторая и третья\" - 0.6 2 3\n");
  const CommandRun text = RunCommand({"--constrained", "--separator", ".", "-"}, problem);
  EXPECT_EQ(text.exitCode, kExitSolved) << text.err;
  EXPECT_EQ(text.out, "1\t0.4\n2\t0.2\n3\t0.4\nrisk\t0.6\n");
  const CommandRun tsv =
      RunCommand({"--constrained", "--separator", ".", "--output", "tsv", "-"}, problem);
  // In TSV the risk row keeps an empty second field.
  EXPECT_NE(tsv.out.find("risk\t\t"), std::string::npos) << tsv.out;
  // Comparing from "binding" to the end requires the binding row to be the TSV output's last line.
  EXPECT_EQ(tsv.out.substr(tsv.out.find("binding")), "binding\tgroup_max\t\tВторая и третья\n");
  const CommandRun json =
      RunCommand({"--constrained", "--separator", ".", "--output", "json", "-"}, problem);
  // Weights (0.4, 0.2, 0.4): 1 / sum w^2 = 2.77...
  EXPECT_NE(json.out.find("\"effectiveCount\": 2.7777777777777777"), std::string::npos) << json.out;
  // The binding array must be the JSON object's last member, hence the leading comma and the
  // closing brace.
  EXPECT_NE(json.out.find(",\n  \"binding\": [{\"limit\": \"group_max\", \"group\": \"Вторая и "
                          "третья\"}]\n}\n"),
            std::string::npos)
      << json.out;
}

// Here the lowest corner is (0.6, 0.2, 0.2) and the highest is (0.2, 0.2, 0.6): returns 1.6 and
// 2.4.
TEST(SolveConstrainedTest, FrontierListsTheCornersAndTheirBindingLimits) {
  // Every weight at least 0.2: from the minimum-variance (1/3 each) at E = 2 up, w1 meets
  // 0.2 at E = 2 + 4/15, then w2 at 2.4, the end; down the same, mirrored: five corners.
  const std::string problem = ThreeSecurities("-", "min 0.2 0.2 0.2\n");
  const CommandRun text =
      RunCommand({"--constrained", "--frontier", "--separator", ".", "-"}, problem);
  EXPECT_EQ(text.exitCode, kExitSolved) << text.err;
  // Corners are listed from the lowest return: 1.6, risk sqrt(0.36 + 0.04 + 0.04) = sqrt(0.44),
  // then the weights.
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "1.6\t0.66332495807107997\t0.6\t0.2\t0.2");
  // One line per corner, so five newlines means five corners.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 5);
  const CommandRun json = RunCommand(
      {"--constrained", "--frontier", "--separator", ".", "--output", "json", "-"}, problem);
  // There is one binding list per corner, in return order; the middle corner is the
  // minimum-variance point, where no limit binds.
  EXPECT_NE(json.out.find("\"binding\": [[{\"limit\": \"min\", \"security\": 2}, {\"limit\": "
                          "\"min\", \"security\": 3}], [{\"limit\": \"min\", \"security\": 3}], "
                          "[], [{\"limit\": \"min\", \"security\": 1}], [{\"limit\": \"min\", "
                          "\"security\": 1}, {\"limit\": \"min\", \"security\": 2}]]"),
            std::string::npos)
      << json.out;
}

// Infeasibility has three forms: minimums that sum above 1 (0.5 + 0.6 = 1.1), and groups forcing
// w1 + w2 + w3 <= 0.6. A target of 2.5 lies past the 2.4 corner.
TEST(SolveConstrainedTest, RefusalsSayWhyWithTheirExitCodes) {
  const struct {
    std::vector<std::string> options;
    std::string problem;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"--constrained"},
       ThreeSecurities("2", "min 0.5 0.6 0\n"),
       kExitNoSolution,
       "kelvora-solve: Ограничения долей несовместимы: наименьшие доли бумаг в сумме больше 1 "
       "(наименьшая доля бумаги 1, наименьшая доля бумаги 2, наименьшая доля бумаги 3)\n"},
      {{"--constrained"},
       ThreeSecurities("2", "min 0 0 0\ngroup A - 0.3 1 2\ngroup B - 0.3 2 3\n"),
       kExitNoSolution,
       "kelvora-solve: Ограничения долей несовместимы: ни один портфель не выполняет их все"},
      {{"--constrained"},
       ThreeSecurities("2.5", "min 0.2 0.2 0.2\n"),
       kExitNoSolution,
       "kelvora-solve: Доходность портфеля вне диапазона [1.6; 2.4], достижимого при "
       "ограничениях долей\n"},
      {{"--constrained"},
       ThreeSecurities("2", "min 0 x 0\n"),
       kExitBadInput,
       "строка 7, поле 3: ожидалось число или «-» (наименьшая доля бумаги 2), найдено \"x\""},
      {{"--constrained"},
       ThreeSecurities("-", ""),
       kExitBadInput,
       "строка 2: задача не задаёт целевую доходность, а --constrained решает только для "
       "заданной"},
      {{"--constrained", "--long-only"},
       ThreeSecurities("2", ""),
       kExitBadInput,
       "--constrained несовместимо с --check и --long-only"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    // The separator and "-" are appended after each case's options, so standard input is always
    // the last argument.
    arguments.insert(arguments.end(), {"--separator", ".", "-"});
    const CommandRun run = RunCommand(arguments, c.problem);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // A refusal must write nothing to standard output.
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// The long-only limits give the long-only answer, bit for bit.
TEST(SolveConstrainedTest, LongOnlyLimitsAnswerAsLongOnly) {
  // The target is 0.15 and no limits line is given; only the constrained run gets "min 0 0 0"
  // appended.
  const std::string base = "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
  const CommandRun longOnly =
      RunCommand({"--long-only", "--separator", ".", "--output", "tsv", "-"}, base);
  const CommandRun limited = RunCommand(
      {"--constrained", "--separator", ".", "--output", "tsv", "-"}, base + "min 0 0 0\n");
  ASSERT_EQ(limited.exitCode, kExitSolved) << limited.err;
  // Only the text before "binding" is compared, because the constrained TSV adds a binding section
  // at the end.
  EXPECT_EQ(limited.out.substr(0, limited.out.find("binding")), longOnly.out);
}

}  // namespace
}  // namespace kelvora
