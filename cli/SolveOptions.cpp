/*
 * Turns kelvora-solve's arguments into TSolveOptions and rejects modes that cannot run together.
 * ParseCommandLine walks the arguments and hands each to TakeOption. TakeOption sets a flag, or
 * fetches an option's value through OptionValue and converts it with the checked parsers here. Any
 * bad value throws EUsageError quoting the option and its text. ParseSolveOptions then requires a
 * FILE unless help or version was asked and checks the exclusions one by one. That order decides
 * which message a command with several conflicts gets.
 */
#include "cli/SolveOptions.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/NumberText.h"

namespace kelvora {

namespace {

constexpr std::string_view kSeparatorOption = "--separator";
constexpr std::string_view kOutputOption = "--output";
constexpr std::string_view kThreadsOption = "--threads";
constexpr std::string_view kMethodOption = "--method";
constexpr std::string_view kPointsOption = "--points";
constexpr std::string_view kRiskFreeOption = "--risk-free";
constexpr std::string_view kTargetRiskOption = "--target-risk";
constexpr std::string_view kAllocateOption = "--allocate";

// A number written with a decimal point or comma, whatever the locale.
Extended NumberFrom(std::string_view option, const std::string& value, const char* what) {
  // The returned status separates a number, a number out of range and text that is no number; the
  // last two choose the message.
  const TWrittenNumber number = ReadWrittenNumber(value, '.');
  if (number.status == TFloatText::Number) return number.value;
  throw EUsageError(
      std::string(option) + " \"" + value + "\": " + what +
      (number.status == TFloatText::OutOfRange ? " вне допустимого диапазона" : " не число"));
}

Extended BudgetFrom(const std::string& value) {
  const Extended budget = NumberFrom(kAllocateOption, value, "бюджет");
  // The negated comparison refuses zero and negative budgets, and a NaN as well.
  if (!(budget > 0.0L)) {
    throw EUsageError("--allocate \"" + value + "\": бюджет должен быть больше нуля");
  }
  return budget;
}

ResultOutputFormat OutputFrom(const std::string& value) {
  const std::optional<ResultOutputFormat> format = ResultOutputFormatNamed(value);
  if (!format) throw EUsageError("--output \"" + value + "\": ожидалось text, tsv или json");
  return *format;
}

SolveMethod MethodFrom(const std::string& value) {
  const std::optional<SolveMethod> method = SolveMethodNamed(value);
  if (!method) throw EUsageError("--method \"" + value + "\": ожидалось design или fast");
  return *method;
}

unsigned ThreadsFrom(const std::string& value) {
  unsigned threads = 0;
  const char* const end = value.data() + value.size();
  // from_chars skips no spaces and takes no minus sign for an unsigned value, and at != end
  // refuses trailing text. So " 4", "-1" and "4x" all fail, "0" fails on the range, and overflow
  // fails through the error code.
  const auto [at, error] = std::from_chars(value.data(), end, threads);
  if (value.empty() || error != std::errc() || at != end || threads < 1 ||
      threads > kMaxSolveThreads) {
    throw EUsageError("--threads \"" + value + "\": число потоков должно быть от 1 до " +
                      std::to_string(kMaxSolveThreads));
  }
  return threads;
}

int PointsFrom(const std::string& value) {
  int points = 0;
  const char* const end = value.data() + value.size();
  // For example, "1" fails the lower bound, because a composition table needs at least two
  // returns.
  const auto [at, error] = std::from_chars(value.data(), end, points);
  if (value.empty() || error != std::errc() || at != end || points < 2 ||
      points > kMaxCompositionPoints) {
    throw EUsageError("--points \"" + value + "\": число доходностей должно быть от 2 до " +
                      std::to_string(kMaxCompositionPoints));
  }
  return points;
}

// Returns false when the argument is no option kelvora-solve has.
bool TakeOption(TSolveOptions& options, const std::vector<std::string>& arguments,
                std::size_t& at) {
  const std::string& argument = arguments[at];
  // Flags are tested before value options. A repeated flag just sets its field again, and a
  // repeated value option keeps its last value.
  if (argument == "--help" || argument == "-h") {
    options.help = true;
  } else if (argument == "--version") {
    options.version = true;
  } else if (argument == "--check") {
    options.check = true;
  } else if (argument == "--long-only") {
    options.longOnly = true;
  } else if (argument == "--frontier") {
    options.frontier = true;
  } else if (argument == "--constrained") {
    options.constrained = true;
  } else if (argument == "--composition") {
    options.composition = true;
  } else if (argument == "--tangency") {
    options.tangency = true;
  } else if (argument == "--quiet" || argument == "-q") {
    options.quiet = true;
  } else if (const auto separator =
                 OptionValue(arguments, at, kSeparatorOption, "--separator: не указан символ")) {
    options.separator = SeparatorFrom(*separator);
  } else if (const auto output = OptionValue(arguments, at, kOutputOption,
                                             "--output: не указано text, tsv или json")) {
    options.output = OutputFrom(*output);
  } else if (const auto threads =
                 OptionValue(arguments, at, kThreadsOption, "--threads: не указано число")) {
    options.threads = ThreadsFrom(*threads);
  } else if (const auto method = OptionValue(arguments, at, kMethodOption,
                                             "--method: не указано design или fast")) {
    options.method = MethodFrom(*method);
  } else if (const auto points =
                 OptionValue(arguments, at, kPointsOption, "--points: не указано число")) {
    options.points = PointsFrom(*points);
  } else if (const auto rate = OptionValue(arguments, at, kRiskFreeOption,
                                           "--risk-free: не указана безрисковая ставка")) {
    options.riskFree = NumberFrom(kRiskFreeOption, *rate, "безрисковая ставка");
  } else if (const auto risk =
                 OptionValue(arguments, at, kTargetRiskOption, "--target-risk: не указан риск")) {
    options.targetRisk = NumberFrom(kTargetRiskOption, *risk, "риск");
  } else if (const auto budget =
                 OptionValue(arguments, at, kAllocateOption, "--allocate: не указан бюджет")) {
    options.allocate = BudgetFrom(*budget);
  } else {
    // Leaves any argument that is not a kelvora-solve option to ParseCommandLine.
    return false;
  }
  return true;
}

}  // namespace

TSolveOptions ParseSolveOptions(const std::vector<std::string>& arguments) {
  TSolveOptions options;
  options.file =
      ParseCommandLine(arguments, [&options](const std::vector<std::string>& all, std::size_t& at) {
        return TakeOption(options, all, at);
      });
  // Help and version need no FILE; every other run does.
  if (!options.help && !options.version && options.file.empty())
    throw EUsageError("не указан FILE");
  // Each bool counts as 0 or 1, so --check with --frontier sums to 2 and is refused.
  if (int{options.check} + int{options.longOnly} + int{options.frontier} > 1) {
    throw EUsageError("--check, --long-only и --frontier несовместимы");
  }
  if (options.composition && (options.check || options.frontier)) {
    throw EUsageError("--composition несовместимо с --check и --frontier");
  }
  // The other answers would take the rate without a word and print nothing of it.
  if (options.tangency && options.targetRisk) {
    throw EUsageError("--tangency и --target-risk несовместимы");
  }
  if (options.RiskFreeAsked() && (options.check || options.frontier || options.composition)) {
    throw EUsageError(
        "--tangency и --target-risk несовместимы с --check, --frontier и --composition");
  }
  // A budget is refused with the modes that print no single portfolio's weights.
  if (options.allocate && (options.check || options.frontier || options.composition)) {
    throw EUsageError("--allocate несовместимо с --check, --frontier и --composition");
  }
  // --constrained passes all of these checks together with --frontier or --composition.
  if (options.constrained && (options.check || options.longOnly)) {
    throw EUsageError("--constrained несовместимо с --check и --long-only");
  }
  return options;
}

}  // namespace kelvora
