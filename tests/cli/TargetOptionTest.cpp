// --target of kelvora-estimate: a decimal point or comma, whichever the locale, written with
// the problem's separator; a value that is no number or out of range named as such.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/EstimateCommand.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

struct TargetCase {
  std::string name;
  std::string target;
  std::string separator;
  int exitCode;
  // The problem's target line, or a part of the message.
  std::string expected;
};

void PrintTo(const TargetCase& c, std::ostream* out) {
  *out << c.name;
}

class TargetOptionTest : public ::testing::TestWithParam<TargetCase> {};

// The line after the report and the count: the target return.
std::string TargetLine(const std::string& problem) {
  std::istringstream lines(problem);
  std::string line;
  int numbers = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line.front() == '#') continue;
    if (++numbers == 2) return line;
  }
  return {};
}

TEST_P(TargetOptionTest, ReadsEitherMarkAndWritesTheProblemsSeparator) {
  const TargetCase& c = GetParam();
  const testing::CommandRun run = testing::RunCommandOn(
      RunEstimateCommand,
      {"--periods-per-year", "1", "--separator", c.separator, "--target", c.target, "-"},
      "A;B\n100;100\n110;100\n99;105\n108.9;94.5\n");
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  if (c.exitCode == kExitEstimated) {
    EXPECT_EQ(TargetLine(run.out), c.expected) << run.out;
  } else {
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("kelvora-estimate: " + c.expected), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, TargetOptionTest,
    ::testing::Values(TargetCase{"PointIntoComma", "0.2", ",", kExitEstimated, "0,2"},
                      TargetCase{"CommaIntoPoint", "0,2", ".", kExitEstimated, "0.2"},
                      TargetCase{"SameMark", "-1,5E-2", ",", kExitEstimated, "-1,5E-2"},
                      TargetCase{"Whole", "1", ",", kExitEstimated, "1"},
                      TargetCase{"Blanks", " 0.2 ", ",", kExitEstimated, "0,2"},
                      TargetCase{
                          "OutOfRange", "1E5000", ".", kExitBadHistory,
                          "--target: целевая доходность вне допустимого диапазона: \"1E5000\""},
                      TargetCase{"NotANumber", "abc", ".", kExitBadHistory,
                                 "--target: целевая доходность не число: \"abc\""},
                      TargetCase{"BothMarks", "1.000,5", ".", kExitBadHistory,
                                 "--target: целевая доходность не число: \"1.000,5\""}),
    [](const ::testing::TestParamInfo<TargetCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace kelvora
