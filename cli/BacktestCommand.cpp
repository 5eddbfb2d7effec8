/*
 * Parses the kelvora-backtest command line into BacktestCommandOptions and runs it. The run reads
 * the price history, derives the backtest history, fills BacktestOptions with defaults from
 * periods per year and the number of securities, runs RunBacktest while a progress line is shown
 * on a terminal, and writes the report. Options are read in any order through ParseCommandLine's
 * callback. Checks that relate options to each other (a file given, --log with --returns, rules
 * that need a target) run only after every argument is read. Bad usage throws EUsageError, and a
 * refused run throws CommandFailure with kExitBadBacktest; RunHistoryCommand turns both into
 * messages and exit codes.
 */
#include "cli/BacktestCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <new>

#include "backtest/BacktestHistory.h"
#include "cli/BacktestOutput.h"
#include "cli/CommandLine.h"
#include "cli/HistoryCommand.h"
#include "cli/HistoryFile.h"
#include "estimate/EstimateError.h"
#include "estimate/PriceHistory.h"
#include "kelvora/Version.h"
#include "platform/SystemErrorText.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-backtest";

// ---- The command line ---------------------------------------------------------------------

std::size_t CountFrom(const std::string& value, const char* option, std::size_t least) {
  std::size_t count = 0;
  // The whole text must be plain decimal digits: a sign, a trailing character or an overflow
  // fails. Example: "--window 1" fails, since its least is 2.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (error != std::errc() || end != value.data() + value.size() || count < least) {
    throw EUsageError(std::string(option) + ": нужно целое число не меньше " +
                      std::to_string(least) + ", а не «" + value + "»");
  }
  return count;
}

// A decimal point or comma; finite; not below `least` when one is given.
Extended NumberFrom(const std::string& value, const char* option, bool nonNegative) {
  std::string text = value;
  // Commas become points, so "0,5" reads as 0.5. The errno and isfinite checks refuse values out
  // of range and the texts "inf" and "nan"; an empty text is refused too.
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  char* end = nullptr;
  errno = 0;
  const Extended number = text.empty() ? 0.0L : std::strtold(text.c_str(), &end);
  const bool read =
      !text.empty() && end == text.c_str() + text.size() && errno == 0 && std::isfinite(number);
  if (!read || (nonNegative && number < 0)) {
    throw EUsageError(std::string(option) + ": нужно " +
                      (nonNegative ? "число не меньше 0" : "число") + ", а не «" + value + "»");
  }
  return number;
}

std::vector<BacktestRule> RulesFrom(const std::string& value) {
  std::vector<BacktestRule> rules;
  std::size_t start = 0;
  // With `<=`, the text after the last comma is read too. Example: "equal,max-sharpe" yields
  // "equal", then find returns npos, min gives the size, "max-sharpe" is read, and start passes
  // the end.
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    const std::string name = value.substr(start, comma - start);
    const std::optional<BacktestRule> rule = BacktestRuleOfName(name);
    if (!rule) {
      throw EUsageError("--rules: нет правила «" + name +
                        "» (есть target, long-only, min-variance, min-variance-long-only, "
                        "equal, max-sharpe)");
    }
    // A rule named twice is refused, not merged.
    if (std::find(rules.begin(), rules.end(), *rule) != rules.end()) {
      throw EUsageError("--rules: правило «" + name + "» названо дважды");
    }
    rules.push_back(*rule);
    start = comma + 1;
  }
  return rules;
}

// --rules is kept as text until every argument is read, so the defaults and the target check can
// depend on --target wherever it appears.
struct ParsedArguments {
  BacktestCommandOptions options;
  std::optional<std::string> rules;
};

bool TakeValue(ParsedArguments& parsed, const std::vector<std::string>& arguments,
               std::size_t& at) {
  BacktestCommandOptions& options = parsed.options;
  if (const auto v =
          OptionValue(arguments, at, "--periods-per-year", "--periods-per-year: нужно значение")) {
    // The count is capped at 100000 before the cast to int.
    options.estimate.periodsPerYear =
        static_cast<int>(std::min<std::size_t>(CountFrom(*v, "--periods-per-year", 1), 100000));
  } else if (const auto window =
                 OptionValue(arguments, at, "--window", "--window: нужно значение")) {
    options.window = CountFrom(*window, "--window", 2);
  } else if (const auto every = OptionValue(arguments, at, "--every", "--every: нужно значение")) {
    options.every = CountFrom(*every, "--every", 1);
  } else if (const auto rules = OptionValue(arguments, at, "--rules", "--rules: нужно значение")) {
    parsed.rules = *rules;
  } else if (const auto target =
                 OptionValue(arguments, at, "--target", "--target: нужно значение")) {
    options.target = NumberFrom(*target, "--target", false);
  } else if (const auto cost = OptionValue(arguments, at, "--cost", "--cost: нужно значение")) {
    options.cost = NumberFrom(*cost, "--cost", true);
  } else if (const auto rate =
                 OptionValue(arguments, at, "--risk-free", "--risk-free: нужно значение")) {
    options.riskFree = NumberFrom(*rate, "--risk-free", false);
  } else if (const auto output = OptionValue(arguments, at, "--output",
                                             "--output: не указано text, tsv или json")) {
    const std::optional<ResultOutputFormat> format = ResultOutputFormatNamed(*output);
    if (!format) throw EUsageError("--output «" + *output + "»: ожидалось text, tsv или json");
    options.output = *format;
  } else {
    // Returns false when the argument matches none of the valued options.
    return false;
  }
  return true;
}

bool TakeOption(ParsedArguments& parsed, const std::vector<std::string>& arguments,
                std::size_t& at) {
  BacktestCommandOptions& options = parsed.options;
  const std::string& argument = arguments[at];
  // Flags without a value; anything else is tried as an option with a value.
  if (argument == "--help" || argument == "-h") {
    options.help = true;
  } else if (argument == "--version") {
    options.version = true;
  } else if (argument == "--returns") {
    options.estimate.values = ValueKind::Returns;
  } else if (argument == "--log") {
    options.estimate.returns = ReturnKind::Log;
  } else if (argument == "--shrink") {
    options.estimate.shrink = true;
  } else if (argument == "--expanding") {
    options.expanding = true;
  } else {
    return TakeValue(parsed, arguments, at);
  }
  return true;
}

// Keeps the order of kAllBacktestRules and drops the rules that need a target when no --target was
// given.
std::vector<BacktestRule> DefaultRules(bool withTarget) {
  std::vector<BacktestRule> rules;
  for (const BacktestRule rule : kAllBacktestRules) {
    if (withTarget || !RuleNeedsTarget(rule)) rules.push_back(rule);
  }
  return rules;
}

}  // namespace

BacktestCommandOptions ParseBacktestCommandOptions(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  parsed.options.file =
      ParseCommandLine(arguments, [&parsed](const std::vector<std::string>& all, std::size_t& at) {
        return TakeOption(parsed, all, at);
      });
  BacktestCommandOptions& options = parsed.options;
  // Help and version skip every other check, so they work even without a FILE.
  if (options.help || options.version) return options;
  if (options.file.empty()) throw EUsageError("не указан FILE");
  if (options.estimate.values == ValueKind::Returns &&
      options.estimate.returns == ReturnKind::Log) {
    throw EUsageError("--log относится к ценам и с --returns не сочетается");
  }
  options.rules =
      parsed.rules ? RulesFrom(*parsed.rules) : DefaultRules(options.target.has_value());
  // Only rules named with --rules can reach here without a target, since the defaults already
  // leave those out.
  if (!options.target) {
    for (const BacktestRule rule : options.rules) {
      if (RuleNeedsTarget(rule)) {
        throw EUsageError("правилу " + std::string(BacktestRuleName(rule)) +
                          " нужна целевая доходность: --target E");
      }
    }
  }
  return options;
}

namespace {

// ---- The run -------------------------------------------------------------------------------

BacktestOptions BacktestOptionsOf(const BacktestCommandOptions& command, int periodsPerYear,
                                  std::size_t securities) {
  BacktestOptions options;
  const std::size_t year = static_cast<std::size_t>(periodsPerYear);
  // A year of returns, but more returns than securities unless shrinkage mends the matrix.
  options.window =
      command.window.value_or(std::max(year, command.estimate.shrink ? 2 : securities + 1));
  options.expanding = command.expanding;
  // By default a decision about once a month: 252 periods a year give every 21, and 12 give every
  // 1.
  options.every = command.every.value_or(std::max<std::size_t>(1, year / 12));
  options.rules = command.rules;
  // Without --target the value 0 is passed; rules that need a target were refused earlier.
  options.target = command.target.value_or(0.0L);
  options.shrink = command.estimate.shrink;
  options.costBasisPoints = command.cost;
  options.riskFree = command.riskFree;
  options.periodsPerYear = periodsPerYear;
  return options;
}

std::string RefusalText(BacktestStatus status, const BacktestOptions& options,
                        std::size_t securities, std::size_t periods) {
  const std::string window = std::to_string(options.window);
  // Each message gives the numbers involved and what to change.
  switch (status) {
    case BacktestStatus::WindowTooShort:
      return "окно в " + window + " доходностей не больше числа бумаг (" +
             std::to_string(securities) +
             "): ковариационная матрица окна вырождена; увеличьте --window или добавьте --shrink";
    case BacktestStatus::HistoryTooShort:
      return "в истории " + std::to_string(periods) + " доходностей, а окно — " + window +
             ": ни одно решение не успевает примениться; уменьшите --window";
    default:
      return "недопустимые параметры проверки";
  }
}

// The decisions done, on a terminal only, rewritten in place and cleared at the end.
class ProgressLine {
 public:
  // Shown only when `err` is std::cerr and standard error is a terminal, so a redirected or
  // captured stream gets no escape codes.
  explicit ProgressLine(std::ostream& err)
      : err_(err), shown_(&err == &std::cerr && isatty(STDERR_FILENO) == 1) {}
  ~ProgressLine() {
    // The destructor moves to the start of the line and clears it, so later messages don't append
    // to a stale progress text.
    if (shown_ && written_) err_ << "\r\033[K" << std::flush;
  }
  void operator()(std::size_t done, std::size_t total) {
    if (!shown_) return;
    // The carriage return overwrites the previous count in place.
    err_ << "\rрешений: " << done << " из " << total << std::flush;
    written_ = true;
  }

 private:
  std::ostream& err_;
  bool shown_;
  bool written_ = false;
};

int Run(const BacktestCommandOptions& command, std::istream& in, std::ostream& out,
        std::ostream& err) {
  HistoryFileText read = ReadHistoryFile(command.file, in);
  if (!read.text) throw CommandFailure{kExitBadBacktest, read.failure};
  BacktestHistory history;
  PriceHistory prices;
  try {
    // An estimate error is reported with the input's name and the refusal exit code.
    prices = ReadPriceHistory(*read.text);
  } catch (const EEstimateError& error) {
    throw CommandFailure{kExitBadBacktest, HistoryInputName(command.file) + ": " + error.what()};
  }
  history = BacktestHistoryOf(prices, command.estimate);
  if (history.check.status != EstimateStatus::Estimated) {
    throw CommandFailure{kExitBadBacktest,
                         HistoryInputName(command.file) + ": " + history.check.message};
  }
  const std::size_t securities = prices.SecurityCount();
  const BacktestOptions options = BacktestOptionsOf(command, history.periodsPerYear, securities);
  const std::atomic<bool> stop{false};
  BacktestResult result;
  {
    // The inner scope destroys the progress line, clearing it, before any refusal or the report is
    // written.
    ProgressLine progress(err);
    // std::ref passes this object itself, so the destructor sees the `written_` that the calls
    // set.
    result = RunBacktest(history.input, options, stop, std::ref(progress));
  }
  if (result.status != BacktestStatus::Solved) {
    throw CommandFailure{kExitBadBacktest, HistoryInputName(command.file) + ": " +
                                               RefusalText(result.status, options, securities,
                                                           history.input.growth.rows)};
  }
  // The report holds pointers to locals of this function, which outlive its use in the next line.
  const BacktestReport report{&result, &options, &history.dates, &prices.names, securities};
  WriteOrFail(out, BacktestOutputText(report, command.output), "результат");
  return kExitBacktested;
}

}  // namespace

int RunBacktestCommand(const std::vector<std::string>& arguments, std::istream& in,
                       std::ostream& out, std::ostream& err) {
  // The backtest's exit codes must match the history command's, because RunHistoryCommand returns
  // its own codes for success, failure and refusal.
  static_assert(kExitBacktested == kExitHistoryDone &&
                kExitBacktestFailure == kExitHistoryFailure &&
                kExitBadBacktest == kExitHistoryRefused);
  return RunHistoryCommand(
      {kCommandName, kBacktestUsage}, arguments, out, err, ParseBacktestCommandOptions,
      [&](const BacktestCommandOptions& options) { return Run(options, in, out, err); });
}

}  // namespace kelvora
