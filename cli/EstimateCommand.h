#pragma once

// kelvora-estimate: a price history (CSV) to a problem in the text format of kelvora-solve,
// so that `kelvora-estimate prices.csv | kelvora-solve -` solves it.

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "estimate/EstimateProblem.h"

namespace kelvora {

// Exit codes of kelvora-estimate.
inline constexpr int kExitEstimated = 0;
inline constexpr int kExitBadHistory = 2;

inline constexpr const char* kEstimateUsage =
    "usage: kelvora-estimate [--returns] [--log] [--periods-per-year K] [--shrink] [--target E]\n"
    "                        [--separator C] FILE   (FILE - reads standard input)\n"
    "  --returns             the values are returns already, not prices\n"
    "  --log                 log returns of the prices instead of simple returns\n"
    "  --periods-per-year K  periods in a year (252, 52, 12, 1, ...); detected from the dates\n"
    "  --shrink              Ledoit-Wolf shrinkage toward constant correlation\n"
    "  --target E            the target return written into the problem (0 when not given)\n"
    "  --separator C         the decimal separator of the numbers written; the locale's\n"
    "  --help, --version";

// The command line of kelvora-estimate.
struct EstimateCommandOptions {
  // The history; "-" is standard input.
  std::string file;
  EstimateOptions estimate;
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name, options and FILE in any order, `--` ending
// the options; `--opt V` and `--opt=V` alike. The separator is the locale's unless given;
// the target is checked to read as a number with it.
// Fails: EUsageError (cli/CommandLine.h) for anything else.
EstimateCommandOptions ParseEstimateCommandOptions(const std::vector<std::string>& arguments);

// Runs kelvora-estimate with the arguments after the program name. `in` is the history for
// FILE "-". On success writes '#' comment lines of the report and then the problem to `out`;
// messages go to `err`. Returns the exit code: 0, or 2 for a bad command line or history.
int RunEstimateCommand(const std::vector<std::string>& arguments, std::istream& in,
                       std::ostream& out, std::ostream& err);

}  // namespace kelvora
