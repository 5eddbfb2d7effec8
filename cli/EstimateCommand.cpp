#include "cli/EstimateCommand.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/CommandLine.h"
#include "estimate/FullPrecisionText.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "problem/ProblemTextFile.h"

#ifndef KELVORA_VERSION
#error "KELVORA_VERSION must be defined by the build"
#endif

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-estimate";

// ---- The command line ---------------------------------------------------------------------

struct ParsedArguments {
  EstimateCommandOptions options;
  std::optional<std::string> separator;
  std::optional<std::string> target;
};

int PeriodsFrom(const std::string& value) {
  int periods = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), periods);
  if (error != std::errc() || end != value.data() + value.size() || periods < 1) {
    throw EUsageError("--periods-per-year takes a whole number from 1, not \"" + value + "\"");
  }
  return periods;
}

// Returns false when the argument is no option this command has.
bool TakeOption(ParsedArguments& parsed, const std::vector<std::string>& arguments,
                std::size_t& at) {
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
                                              "--periods-per-year needs a value")) {
    options.estimate.periodsPerYear = PeriodsFrom(*periods);
  } else if (const auto target = OptionValue(arguments, at, "--target", "--target needs a value")) {
    parsed.target = *target;
  } else if (const auto separator =
                 OptionValue(arguments, at, "--separator", "--separator needs a value")) {
    parsed.separator = *separator;
  } else {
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
  if (options.help || options.version) return options;
  if (options.file.empty()) throw EUsageError("no FILE given");
  if (options.estimate.values == ValueKind::Returns &&
      options.estimate.returns == ReturnKind::Log) {
    throw EUsageError("--log applies to prices, not to --returns");
  }
  options.estimate.separator =
      parsed.separator ? SeparatorFrom(*parsed.separator) : DecimalSeparator();
  if (parsed.target) {
    options.estimate.targetReturn = TargetFrom(*parsed.target, options.estimate.separator);
  }
  return options;
}

namespace {

// ---- The run -------------------------------------------------------------------------------

// A failure that ends the command with a message on standard error.
struct CommandFailure {
  std::string message;
};

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadHistoryText(const std::string& file, std::istream& standardInput) {
  if (file == "-") return ReadAll(standardInput);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw CommandFailure{"cannot read " + file + ": it is a directory"};
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw CommandFailure{"cannot open " + file + ": " + std::strerror(errno)};
  std::string text = ReadAll(stream);
  if (stream.bad()) throw CommandFailure{"cannot read " + file + ": " + std::strerror(errno)};
  return text;
}

// A name on one comment line: line breaks of a quoted CSV field become spaces.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string ReportText(const EstimateResult& result, char separator) {
  const EstimateReport& r = result.report;
  std::ostringstream text;
  text << "# " << kCommandName << ": бумаг: " << r.count;
  if (result.problem.HasNames()) {
    text << " (";
    for (std::size_t k = 0; k < result.problem.names.size(); ++k) {
      text << (k ? "; " : "") << OneLine(result.problem.names[k]);
    }
    text << ")";
  }
  text << "\n# строк: " << r.dates << ", пропущено дат: " << r.droppedDates
       << ", доходностей: " << r.periods;
  if (!r.firstDate.empty()) text << ", даты: " << r.firstDate << " – " << r.lastDate;
  if (r.reversed) text << " (в файле от новых к старым)";
  text << "\n# периодов в году: " << r.periodsPerYear << (r.periodsDetected ? " (по датам)" : "")
       << '\n';
  if (r.shrinkageIntensity) {
    text << "# интенсивность сжатия: " << FullPrecisionText(*r.shrinkageIntensity, separator)
         << '\n';
  }
  return text.str();
}

std::string InputName(const std::string& file) {
  return file == "-" ? std::string("standard input") : file;
}

int Run(const EstimateCommandOptions& options, std::istream& in, std::ostream& out) {
  const std::string text = ReadHistoryText(options.file, in);
  const EstimateResult result = EstimateProblem(text, options.estimate);
  if (result.status != EstimateStatus::Estimated) {
    throw CommandFailure{InputName(options.file) + ": " + result.message};
  }
  out << ReportText(result, options.estimate.separator);
  if (!WriteProblemTextFile(result.problem, out) || !out.flush()) {
    throw CommandFailure{"cannot write the problem to standard output"};
  }
  return kExitEstimated;
}

}  // namespace

int RunEstimateCommand(const std::vector<std::string>& arguments, std::istream& in,
                       std::ostream& out, std::ostream& err) {
  EstimateCommandOptions options;
  try {
    options = ParseEstimateCommandOptions(arguments);
  } catch (const EUsageError& error) {
    err << kCommandName << ": " << error.what() << '\n' << kEstimateUsage << '\n';
    return kExitBadHistory;
  }
  if (options.help) {
    out << kEstimateUsage << '\n';
    return kExitEstimated;
  }
  if (options.version) {
    out << kCommandName << ' ' << KELVORA_VERSION << '\n';
    return kExitEstimated;
  }
  try {
    return Run(options, in, out);
  } catch (const CommandFailure& failure) {
    err << kCommandName << ": " << failure.message << '\n';
    return kExitBadHistory;
  }
}

}  // namespace kelvora
