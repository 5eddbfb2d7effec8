#pragma once

// kelvora-backtest: how the rules' answers would have done over a price history (CSV read as
// kelvora-estimate reads it), decided afresh every K returns from a window of the past.

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backtest/Backtest.h"
#include "cli/ResultOutput.h"
#include "estimate/EstimateProblem.h"

namespace kelvora {

// Exit codes of kelvora-backtest, those of kelvora-estimate.
inline constexpr int kExitBacktested = 0;
// The results could not be written, memory ran out, or an unforeseen failure.
inline constexpr int kExitBacktestFailure = 1;
// A bad command line, a history that cannot be read or estimated, or a window it cannot fill.
inline constexpr int kExitBadBacktest = 2;

inline constexpr const char* kBacktestUsage =
    "использование: kelvora-backtest [--returns] [--log] [--periods-per-year K]\n"
    "                                [--window W] [--expanding] [--every K] [--rules СПИСОК]\n"
    "                                [--target E] [--shrink] [--cost BP] [--risk-free R]\n"
    "                                [--output text|tsv|json] FILE  (FILE - читает стандартный "
    "ввод)\n"
    "  --returns             в файле доходности за период, а не цены\n"
    "  --log                 оценки по логарифмическим доходностям цен\n"
    "  --periods-per-year K  периодов в году (252, 52, 12, 1, …); без него — по датам\n"
    "  --window W            окно оценки в доходностях; без него — год, но больше числа бумаг\n"
    "  --expanding           окно растёт: все доходности до решения, начиная с W\n"
    "  --every K             пересмотр каждые K доходностей; без него — раз в месяц\n"
    "  --rules СПИСОК        правила через запятую: target, long-only, min-variance,\n"
    "                        min-variance-long-only, equal, max-sharpe; без него — все\n"
    "                        (без --target — все, кроме target и long-only)\n"
    "  --target E            целевая годовая доходность правил target и long-only\n"
    "  --shrink              сжатие Ледуа–Вольфа к постоянной корреляции\n"
    "  --cost BP             издержки в базисных пунктах от оборота (по умолчанию 0)\n"
    "  --risk-free R         безрисковая годовая ставка: Шарп и max-sharpe (по умолчанию 0)\n"
    "  --output ФОРМА        text (по умолчанию), tsv (ряды стоимости) или json (всё)\n"
    "  --help                эта справка\n"
    "  --version             версия программы";

// The command line of kelvora-backtest.
struct BacktestCommandOptions {
  // The history; "-" is standard input.
  std::string file;
  EstimateOptions estimate;
  // Not given: one year of returns, and more than the securities (without --shrink).
  std::optional<std::size_t> window;
  bool expanding = false;
  // Not given: a month of periods (one for monthly and yearly histories).
  std::optional<std::size_t> every;
  // Not given: every rule the target allows.
  std::vector<BacktestRule> rules;
  std::optional<Extended> target;
  Extended cost = 0.0L;
  Extended riskFree = 0.0L;
  ResultOutputFormat output = ResultOutputFormat::Text;
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name, options and FILE in any order (as
// kelvora-estimate). Fails: EUsageError (cli/CommandLine.h).
BacktestCommandOptions ParseBacktestCommandOptions(const std::vector<std::string>& arguments);

// Runs kelvora-backtest with the arguments after the program name; `in` is the history for
// FILE "-". On a terminal standard error shows the decisions done meanwhile. Returns the exit
// code: 0; 1 when `out` fails, memory runs out or anything unforeseen is thrown; 2 for a bad
// command line or a history that cannot be opened, read, estimated or backtested.
int RunBacktestCommand(const std::vector<std::string>& arguments, std::istream& in,
                       std::ostream& out, std::ostream& err);

}  // namespace kelvora
