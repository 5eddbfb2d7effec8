/*
 * Turns a price or return history into a problem text for kelvora-solve. The command line becomes
 * EstimateCommandOptions through ParseCommandLine, with TakeOption called for each argument. Run
 * then reads the whole history, passes it to EstimateProblem and writes the report's '#' lines and
 * the problem text to `out` in one write. Usage errors travel as EUsageError and run failures as
 * CommandFailure to RunHistoryCommand, which turns them into a message and an exit code.
 */
#include "cli/EstimateCommand.h"

#include <cerrno>
#include <charconv>
#include <exception>
#include <new>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/HistoryCommand.h"
#include "cli/HistoryFile.h"
#include "estimate/FullPrecisionText.h"
#include "kelvora/Version.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/SystemErrorText.h"
#include "problem/NoTargetReturn.h"
#include "problem/ProblemTextFile.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-estimate";

// ---- The command line ---------------------------------------------------------------------

struct ParsedArguments {
  EstimateCommandOptions options;
  // Separator and target are kept as text until every argument is seen, because the target is read
  // with the separator and `--separator` may come after `--target`.
  std::optional<std::string> separator;
  std::optional<std::string> target;
};

// from_chars must consume the whole text and give at least 1. "12x" fails on the end check, "0" on
// the bound, and a value too large for int fails with result_out_of_range; any of these is a usage
// error.
int PeriodsFrom(const std::string& value) {
  int periods = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), periods);
  if (error != std::errc() || end != value.data() + value.size() || periods < 1) {
    throw EUsageError("--periods-per-year: нужно целое число не меньше 1, а не «" + value + "»");
  }
  return periods;
}

// Returns false when the argument is no option this command has.
bool TakeOption(ParsedArguments& parsed, const std::vector<std::string>& arguments,
                std::size_t& at) {
  // Flags only set a field, so repeating one changes nothing. A repeated value option overwrites
  // the earlier one, so the last value wins.
  EstimateCommandOptions& options = parsed.options;
  const std::string& argument = arguments[at];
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
  } else if (const auto periods = OptionValue(arguments, at, "--periods-per-year",
                                              "--periods-per-year: нужно значение")) {
    options.estimate.periodsPerYear = PeriodsFrom(*periods);
  } else if (const auto target =
                 OptionValue(arguments, at, "--target", "--target: нужно значение")) {
    parsed.target = *target;
  } else if (const auto separator =
                 OptionValue(arguments, at, "--separator", "--separator: нужно значение")) {
    parsed.separator = *separator;
  } else {
    // Returning false hands the argument back to ParseCommandLine.
    return false;
  }
  return true;
}

}  // namespace

EstimateCommandOptions ParseEstimateCommandOptions(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  parsed.options.file =
      ParseCommandLine(arguments, [&parsed](const std::vector<std::string>& all, std::size_t& at) {
        return TakeOption(parsed, all, at);
      });
  EstimateCommandOptions& options = parsed.options;
  // Help and version return before the other checks, so `--help` needs no FILE and is not refused
  // for a conflicting `--log`.
  if (options.help || options.version) return options;
  if (options.file.empty()) throw EUsageError("не указан FILE");
  if (options.estimate.values == ValueKind::Returns &&
      options.estimate.returns == ReturnKind::Log) {
    throw EUsageError("--log относится к ценам и с --returns не сочетается");
  }
  // The separator is settled first because TargetFrom reads the target text with it.
  options.estimate.separator =
      parsed.separator ? SeparatorFrom(*parsed.separator) : DecimalSeparator();
  // Without a target the problem leaves it to the solver: the minimum-variance return.
  options.estimate.targetReturn = parsed.target
                                      ? TargetFrom(*parsed.target, options.estimate.separator)
                                      : std::string(kNoTargetReturn);
  return options;
}

namespace {

// ---- The run -------------------------------------------------------------------------------

std::string ReadHistoryText(const std::string& file, std::istream& standardInput) {
  // An unreadable history is a refusal (exit 2) carrying ReadHistoryFile's message, which already
  // names the input.
  HistoryFileText read = ReadHistoryFile(file, standardInput);
  if (!read.text) throw CommandFailure{kExitBadHistory, read.failure};
  return std::move(*read.text);
}

// A name on one comment line: line breaks of a quoted CSV field become spaces.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Builds the '#' comment lines that precede the problem, e.g. "# kelvora-estimate: бумаг: 3 (A; B;
// C)", followed by rows, dropped dates, return periods and the periods per year. The date range,
// the intraday, no-target and shrinkage lines appear only when they apply.
std::string ReportText(const EstimateResult& result, char separator) {
  const EstimateReport& r = result.report;
  std::ostringstream text;
  text << "# " << kCommandName << ": бумаг: " << r.count;
  if (result.problem.HasNames()) {
    text << " (";
    // Names are joined with "; " and flattened by OneLine so that each name stays on the one
    // comment line.
    for (std::size_t k = 0; k < result.problem.names.size(); ++k) {
      text << (k ? "; " : "") << OneLine(result.problem.names[k]);
    }
    text << ")";
  }
  text << "\n# строк: " << r.dates << ", пропущено дат: " << r.droppedDates
       << ", доходностей: " << r.periods;
  if (!r.firstDate.empty()) text << ", даты: " << r.firstDate << " – " << r.lastDate;
  if (r.reversed) text << " (в файле от новых к старым)";
  if (r.intradayDropped > 0) {
    text << "\n# строк внутри дня отброшено: " << r.intradayDropped
         << " (из строк одного дня берётся последняя)";
  }
  text << "\n# периодов в году: " << r.periodsPerYear << (r.periodsDetected ? " (по датам)" : "")
       << '\n';
  if (SetsNoTargetReturn(result.problem.targetReturn)) {
    text << "# целевая доходность не задана: kelvora-solve возьмёт доходность портфеля "
            "наименьшего риска\n";
  }
  if (r.shrinkageIntensity) {
    text << "# интенсивность сжатия: " << FullPrecisionText(*r.shrinkageIntensity, separator)
         << '\n';
  }
  // A string stream that finds no memory only sets its state: a cut report is no report.
  if (!text) throw std::bad_alloc();
  return text.str();
}

// Any status other than Estimated becomes exit 2, with the input's name before the estimator's
// message. A singular matrix only warns on `err`, and the problem is still written.
int Run(const EstimateCommandOptions& options, std::istream& in, std::ostream& out,
        std::ostream& err) {
  const std::string text = ReadHistoryText(options.file, in);
  const EstimateResult result = EstimateProblem(text, options.estimate);
  if (result.status != EstimateStatus::Estimated) {
    throw CommandFailure{kExitBadHistory, HistoryInputName(options.file) + ": " + result.message};
  }
  if (result.report.singular) {
    // Shrinkage asked for and still singular: its intensity came out 0, so it cannot help.
    err << kCommandName << ": предупреждение: " << SingularCovarianceText(result.report)
        << (options.estimate.shrink ? "" : "; сжатие (--shrink) делает матрицу невырожденной")
        << '\n';
  }
  std::ostringstream problem;
  // The problem goes to an in-memory stream first, so a failure there can only mean memory ran
  // out. Report and problem then reach `out` in one WriteOrFail call.
  if (!WriteProblemTextFile(result.problem, problem)) throw std::bad_alloc();
  WriteOrFail(out, ReportText(result, options.estimate.separator) + problem.str(), "задачу");
  return kExitEstimated;
}

}  // namespace

int RunEstimateCommand(const std::vector<std::string>& arguments, std::istream& in,
                       std::ostream& out, std::ostream& err) {
  // The frame returns its own constants for usage errors, help, version and failures, so this
  // command's exit codes must be the same values.
  static_assert(kExitEstimated == kExitHistoryDone && kExitEstimateFailure == kExitHistoryFailure &&
                kExitBadHistory == kExitHistoryRefused);
  // The run lambda captures `in` by reference, and only Run reads it, for FILE "-".
  return RunHistoryCommand(
      {kCommandName, kEstimateUsage}, arguments, out, err, ParseEstimateCommandOptions,
      [&](const EstimateCommandOptions& options) { return Run(options, in, out, err); });
}

}  // namespace kelvora
