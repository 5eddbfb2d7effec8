// kelvora-solve's threads and progress line: --threads and --quiet, the line's text, and the
// line's own thread, which writes while the solve runs and clears the line before the result.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/ClosedForm.h"
#include "cli/SolveCommand.h"
#include "cli/SolveProgress.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using std::chrono::seconds;

// A case for ProgressLine: steps done, total steps, elapsed seconds, and the exact line expected.
struct LineCase {
  std::uint32_t steps;
  std::uint32_t count;
  seconds elapsed;
  const char* line;
};

class ProgressLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgressLineTest, ShowsPercentElapsedAndTimeLeft) {
  const LineCase& c = GetParam();
  // Minutes are not folded into hours (3725 s shows as 62:05), and 999 of 1000 shows as 99%, not
  // 100%. The "осталось" part is absent at 0 steps and at completion.
  EXPECT_EQ(ProgressLine(c.steps, c.count, c.elapsed), c.line);
}

// Step 1 of 2 is 3 of the 7 element updates (2 + 1, then 2 + 2): 60 s done leave 80 s.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressLineTest,
    ::testing::Values(
        LineCase{0, 2000, seconds(0),
                 "kelvora-solve: исключение 0% (шагов 0 из 2000), прошло 0:00"},
        LineCase{1, 2, seconds(60),
                 "kelvora-solve: исключение 50% (шагов 1 из 2), прошло 1:00, осталось около 1:20"},
        LineCase{999, 1000, seconds(3725),
                 "kelvora-solve: исключение 99% (шагов 999 из 1000), прошло 62:05, осталось около "
                 "0:05"},
        LineCase{600, 600, seconds(2),
                 "kelvora-solve: исключение 100% (шагов 600 из 600), прошло 0:02"}));

// Progress shows only for std::cerr, at kProgressFrom securities or more, and without --quiet. The
// last case therefore depends on whether this run's standard error is a terminal.
TEST(SolveProgressTest, ShownOnlyOnTheProcessTerminalForLargeProblemsUnlessQuiet) {
  std::ostringstream notTheTerminal;
  EXPECT_FALSE(ShowsProgress(notTheTerminal, 2000, false));
  EXPECT_FALSE(ShowsProgress(std::cerr, kProgressFrom - 1, false));
  EXPECT_FALSE(ShowsProgress(std::cerr, 2000, true));
  EXPECT_EQ(ShowsProgress(std::cerr, kProgressFrom, false), isatty(STDERR_FILENO) == 1);
}

// V = diag(0.0625, 0.25), m = (0.125, 0.25), E = 0.1875: weights (0.5, 0.5).
ClosedFormResult SolveDiagonal(bool showProgress, std::ostream& err) {
  // Checking: 0.5·0.125 + 0.5·0.25 = 0.1875 meets the target with the weights (0.5, 0.5).
  ClosedFormBuffers buffers(2);
  const ClosedFormStorage s = buffers.Storage();
  s.cov[0][0] = 0.0625L;
  s.cov[0][1] = s.cov[1][0] = 0.0L;
  s.cov[1][1] = 0.25L;
  s.returns[0] = 0.125L;
  s.returns[1] = 0.25L;
  return SolveShowingProgress(s, 0.1875L, 2, showProgress, err);
}

TEST(SolveProgressTest, LineIsWrittenWhileSolvingAndClearedBeforeTheResult) {
  std::ostringstream err;
  const ClosedFormResult result = SolveDiagonal(true, err);
  ASSERT_EQ(result.status, ClosedFormStatus::Solved);
  EXPECT_EQ(result.weights, (std::vector<Extended>{0.5L, 0.5L}));
  const std::string text = err.str();
  // "\r\033[K" is a carriage return followed by the ANSI erase-to-end-of-line sequence. rfind at
  // position 0 tests for a prefix.
  EXPECT_EQ(text.rfind("\r\033[Kkelvora-solve: исключение ", 0), 0u) << text;
  ASSERT_GE(text.size(), 4u);
  // The line must end cleared, so a result written afterwards starts on an empty line.
  EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K") << text;
}

TEST(SolveProgressTest, NothingIsWrittenWithoutTheLine) {
  std::ostringstream err;
  EXPECT_EQ(SolveDiagonal(false, err).status, ClosedFormStatus::Solved);
  EXPECT_EQ(err.str(), "");
}

using testing::CommandRun;

// Appends "-" so the fixed three-security problem is read as the input.
CommandRun RunCommand(std::vector<std::string> arguments) {
  arguments.push_back("-");
  return testing::RunCommandOn(RunSolveCommand, arguments,
                               "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n");
}

TEST(SolveThreadsOptionTest, AnyThreadCountAndQuietGiveTheSameResult) {
  const CommandRun plain = RunCommand({});
  ASSERT_EQ(plain.exitCode, kExitSolved);
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--threads", "1"}, {"--threads=2"}, {"--threads", "3", "--quiet"}, {"-q"}}) {
    const CommandRun run = RunCommand(arguments);
    EXPECT_EQ(run.exitCode, kExitSolved) << arguments.front();
    // The thread count and --quiet must change neither the result nor what appears on standard
    // error.
    EXPECT_EQ(run.out, plain.out) << arguments.front();
    EXPECT_EQ(run.err, "") << arguments.front();
  }
}

TEST(SolveThreadsOptionTest, ThreadCountOutsideOneTo256IsAUsageError) {
  // The refused values are 0 and 257 just outside the range, a negative value, trailing text, an
  // empty value and a leading space; each gets the range message and no output.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--threads", "0"},
                                                                     {"--threads=257"},
                                                                     {"--threads", "-1"},
                                                                     {"--threads", "2x"},
                                                                     {"--threads="},
                                                                     {"--threads", " 2"}}) {
    const CommandRun run = RunCommand(arguments);
    EXPECT_EQ(run.exitCode, kExitBadInput) << arguments.back();
    EXPECT_NE(run.err.find("число потоков должно быть от 1 до 256"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  // --threads with no value after it gets its own message, not the range message.
  EXPECT_EQ(RunSolveCommand({"-", "--threads"}, in, out, err), kExitBadInput);
  EXPECT_NE(err.str().find("--threads: не указано число"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace kelvora
