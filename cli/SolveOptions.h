#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ResultOutput.h"

namespace kelvora {

// A command line that the command does not understand.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line of kelvora-solve.
struct TSolveOptions {
  // The problem file; "-" is standard input.
  std::string file;
  // The decimal separator of the numbers; the locale's when not given.
  std::optional<char> separator;
  // What to print for a solved problem.
  ResultOutputFormat output = ResultOutputFormat::Text;
  bool help = false;
};

inline constexpr const char* kSolveUsage =
    "usage: kelvora-solve [--separator C] [--output text|tsv|json] FILE   (FILE - reads "
    "standard input)";

// Reads the arguments after the program name: one FILE, `--separator C` and `--output F`
// (or `--separator=C`, `--output=F`) in any order, `--` ending the options, `--help`.
// Throws EUsageError.
TSolveOptions ParseSolveOptions(const std::vector<std::string>& arguments);

}  // namespace kelvora
