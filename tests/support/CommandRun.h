#pragma once

// Runs a command through its testable entry point (RunSolveCommand, RunEstimateCommand) on a
// text given as its standard input, and keeps what it returned and wrote.

#include <sstream>
#include <string>
#include <vector>

namespace kelvora::testing {

struct CommandRun {
  int exitCode;
  std::string out;
  std::string err;
};

// `command` is called as command(arguments, in, out, err) and returns the exit code.
template <typename Command>
CommandRun RunCommandOn(Command command, const std::vector<std::string>& arguments,
                        const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int exitCode = command(arguments, in, out, err);
  return {exitCode, out.str(), err.str()};
}

}  // namespace kelvora::testing
