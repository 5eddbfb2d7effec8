// kelvora-solve's input as users have it: every example in a point and in a comma locale,
// and a device that fails part-way through the problem, in every mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/SolveCommand.h"
#include "support/FailingStream.h"
#include "support/LocaleOverride.h"

namespace kelvora {
namespace {

struct SolveRun {
  int exitCode;
  std::string out;
  std::string err;
};

SolveRun Solve(const std::vector<std::string>& arguments, std::istream& in) {
  std::ostringstream out;
  std::ostringstream err;
  const int exitCode = RunSolveCommand(arguments, in, out, err);
  return {exitCode, out.str(), err.str()};
}

std::string Example(const char* name) {
  return std::string(KELVORA_EXAMPLES_DIR) + "/" + name;
}

// The README's examples read in both locales and give the same answer, written with each
// locale's separator: a decimal point and a decimal comma are both read everywhere.
TEST(SolveInputTest, EveryExampleReadsInEitherLocale) {
  const char* const examples[] = {"three-securities.txt",     "three-securities.csv",
                                  "twenty-securities.csv",    "two-securities-semicolons.txt",
                                  "singular-2x2.txt",         "unsymmetric-2x2.txt",
                                  "not-positive-definite.txt"};
  testing::TLocaleOverride restore;
  for (const char* name : examples) {
    std::istringstream none;
    testing::TLocaleOverride::SetLocale("C.UTF-8", nullptr, nullptr);
    const SolveRun point = Solve({Example(name)}, none);
    testing::TLocaleOverride::SetLocale("ru_RU.UTF-8", nullptr, nullptr);
    SolveRun comma = Solve({Example(name)}, none);
    EXPECT_NE(point.exitCode, kExitBadInput) << name << ": " << point.err;
    EXPECT_EQ(comma.exitCode, point.exitCode) << name << ": " << comma.err;
    std::replace(comma.out.begin(), comma.out.end(), ',', '.');
    EXPECT_EQ(comma.out, point.out) << name;
  }
}

// Every mode reads through the same readers: a failure part-way is exit 2 with the system's
// reason and the line reached, and nothing on standard output.
TEST(SolveInputTest, AReadErrorIsBadInputNamingTheReasonAndTheLine) {
  const std::string text = "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
  const std::string table =
      "Бумага;A;B;C\nДоходность;0,1;0,15;0,2\nA;0,04;0,01;0\nB;0,01;0,09;0,02\n"
      "C;0;0,02;0,16\nЦелевая доходность;0,15\n";
  const std::vector<std::string> modes[] = {{}, {"--check"}, {"--long-only"}, {"--frontier"}};
  for (const std::vector<std::string>& mode : modes) {
    // Each cut falls on line 4.
    for (const auto& [input, cut] : {std::pair{&text, 30}, std::pair{&table, 75}}) {
      testing::TFailingStream in(*input, static_cast<std::size_t>(cut));
      std::vector<std::string> arguments = mode;
      arguments.push_back("-");
      const SolveRun run = Solve(arguments, in);
      const std::string where = (mode.empty() ? "solve" : mode.front()) + " " + input->substr(0, 6);
      EXPECT_EQ(run.exitCode, kExitBadInput) << where;
      EXPECT_EQ(run.out, "") << where;
      EXPECT_NE(run.err.find("kelvora-solve: не удаётся прочитать "), std::string::npos)
          << where << ": " << run.err;
      EXPECT_NE(run.err.find(": ошибка ввода-вывода на строке 4\n"), std::string::npos)
          << where << ": " << run.err;
    }
  }
}

// A file the system refuses to read from its first byte: the kernel gives EIO for the
// unmapped first page of a process's memory file.
TEST(SolveInputTest, AFileThatCannotBeReadAtAll) {
  std::istringstream none;
  const SolveRun run = Solve({"/proc/self/mem"}, none);
  EXPECT_EQ(run.exitCode, kExitBadInput);
  EXPECT_EQ(run.err, "kelvora-solve: не удаётся прочитать /proc/self/mem: ошибка ввода-вывода\n");
}

}  // namespace
}  // namespace kelvora
