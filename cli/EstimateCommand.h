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
// The problem could not be written (a full disk, a closed pipe), memory ran out, or an
// unforeseen failure.
inline constexpr int kExitEstimateFailure = 1;
// A bad command line, or a history that cannot be read or estimated.
inline constexpr int kExitBadHistory = 2;

inline constexpr const char* kEstimateUsage =
    "использование: kelvora-estimate [--returns] [--log] [--periods-per-year K] [--shrink]\n"
    "                                [--target E] [--separator C] FILE\n"
    "                                (FILE - читает стандартный ввод)\n"
    "  --returns             в файле доходности за период, а не цены\n"
    "  --log                 логарифмические доходности цен вместо простых\n"
    "  --periods-per-year K  периодов в году (252, 52, 12, 1, …); без него — по датам\n"
    "  --shrink              сжатие Ледуа–Вольфа к постоянной корреляции\n"
    "  --target E            целевая доходность задачи; без него в задаче «-», и kelvora-solve\n"
    "                        берёт доходность портфеля наименьшего риска\n"
    "  --separator C         десятичный разделитель записанных чисел; без него — разделитель\n"
    "                        локали\n"
    "  --help                эта справка\n"
    "  --version             версия программы";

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
// FILE "-", read up to kMaxHistoryBytes. On success writes '#' comment lines of the report and
// then the problem to `out`; messages (a warning for a singular matrix, the failures) go to
// `err`. Returns the exit code: 0; 1 when `out` fails, memory runs out or anything unforeseen
// is thrown (never letting it escape); 2 for a bad command line, or a history that cannot be
// opened, read (the system's reason and the line reached) or estimated.
int RunEstimateCommand(const std::vector<std::string>& arguments, std::istream& in,
                       std::ostream& out, std::ostream& err);

}  // namespace kelvora
