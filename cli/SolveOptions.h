#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ResultOutput.h"

namespace kelvora {

// The command line of kelvora-solve.
struct TSolveOptions {
  // The problem file; "-" is standard input.
  std::string file;
  // The decimal separator of the numbers; the locale's when not given.
  std::optional<char> separator;
  // What to print for a solved problem.
  ResultOutputFormat output = ResultOutputFormat::Text;
  // Threads of the elimination; 0 means one for each core.
  unsigned threads = 0;
  // No progress line, even on a terminal.
  bool quiet = false;
  bool help = false;
  bool version = false;
  // At most one of these: the diagnosis alone, the long-only portfolio, the long-only corners.
  bool check = false;
  bool longOnly = false;
  bool frontier = false;
};

// The most threads --threads accepts.
inline constexpr unsigned kMaxSolveThreads = 256;

inline constexpr const char* kSolveUsage =
    "usage: kelvora-solve [--separator C] [--output text|tsv|json] [--threads K] [--quiet] "
    "[--check | --long-only | --frontier] FILE   (FILE - reads standard input)";

// The rest of --help after the usage line; `man kelvora-solve` has the file format.
inline constexpr const char* kSolveHelp =
    "Solves a mean-variance problem file: prints the weights and the minimum risk.\n"
    "  --separator C  the decimal separator of the numbers (the locale's by default)\n"
    "  --output F     text (default), tsv or json\n"
    "  --check        only diagnoses the covariance matrix (exit 4 with findings)\n"
    "  --long-only    the least-risk portfolio without short sales\n"
    "  --frontier     the corner portfolios of the long-only frontier, as TSV\n"
    "  --threads K    threads of the elimination, 1 to 256 (one per core by default)\n"
    "  --quiet        no progress line on a terminal\n"
    "  --help         prints this help\n"
    "  --version      prints the version\n"
    "Exit codes: 0 solved, 2 bad command line or input, 3 no solution, 4 findings (--check).";

// Reads the arguments after the program name: one FILE, `--separator C`, `--output F`,
// `--threads K` (each also as `--option=value`) and `--quiet` in any order, `--` ending the
// options, `--help`, `--version`. Throws EUsageError.
TSolveOptions ParseSolveOptions(const std::vector<std::string>& arguments);

}  // namespace kelvora
