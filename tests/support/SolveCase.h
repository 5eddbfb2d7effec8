#pragma once

// A table row for kelvora-solve: its options, a problem on standard input read with '.' as
// the separator, and the exit code, standard output and part of standard error it must give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/SolveCommand.h"
#include "support/CommandRun.h"

namespace kelvora::testing {

struct SolveCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  int exitCode;
  std::string out;
  std::string err;  // a part of standard error
};

inline void ExpectSolveCase(const SolveCase& c) {
  std::vector<std::string> arguments = {"--separator", "."};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  arguments.push_back("-");
  const CommandRun run = RunCommandOn(RunSolveCommand, arguments, c.input);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
}

}  // namespace kelvora::testing
