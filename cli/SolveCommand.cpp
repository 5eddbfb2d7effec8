#include "cli/SolveCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "calc/ClosedForm.h"
#include "calc/PackageCalcUnit.h"
#include "calc/ResultFormat.h"
#include "cli/ClosedFormLoad.h"
#include "cli/ResultOutput.h"
#include "cli/SolveModes.h"
#include "cli/SolveOptions.h"
#include "cli/SolveProgress.h"
#include "kelvora/Version.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/MessageReporter.h"
#include "platform/Synchronizer.h"
#include "problem/ProblemFile.h"
#include "problem/QuotedText.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-solve";

// A failure that ends the command with a message on standard error.
struct TCommandFailure {
  int exitCode;
  std::string message;
  // The window's own message for a cell stands alone, as the window shows it.
  bool withoutPrefix = false;
};

std::string InputName(const std::string& file) {
  return file == "-" ? std::string("standard input") : file;
}

ProblemFile ReadProblem(const std::string& file, std::istream& standardInput, char separator) {
  if (file == "-") return ReadProblemFile(standardInput, separator);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw TCommandFailure{kExitBadInput, "cannot read " + file + ": it is a directory"};
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw TCommandFailure{kExitBadInput, "cannot open " + file + ": " + std::strerror(errno)};
  }
  return ReadProblemFile(stream, separator);
}

Extended ReadTargetReturn(const ProblemFile& file, char separator) {
  try {
    return StrToFloat(file.problem.targetReturn, separator);
  } catch (const EConvertError&) {
    throw TCommandFailure{kExitBadInput, "line " + std::to_string(file.lines.targetReturn) +
                                             ": the target return is not a number: " +
                                             QuotedText(file.problem.targetReturn)};
  }
}

constexpr const char* kNoSolutionText =
    "no solution found: the covariance matrix cannot be inverted by elimination without "
    "row exchanges (a pivot became exactly zero, as with a singular matrix or a zero on "
    "the diagonal), or a value exceeded the range of numbers";

// Solves on the loaded storage as the window does; returns the result as options.output asks.
std::string SolveLoaded(const ClosedFormStorage& storage, Extended targetReturn, char separator,
                        const std::vector<std::string>& names, const TSolveOptions& options,
                        std::ostream& err) {
  const ClosedFormResult result =
      SolveShowingProgress(storage, targetReturn, options.threads,
                           ShowsProgress(err, storage.count, options.quiet), err);
  switch (result.status) {
    case ClosedFormStatus::Solved:
      break;
    case ClosedFormStatus::NegativeVariance:
      // The window's math-error report, on standard error.
      err << "sqrt: DOMAIN error\n";
      break;
    case ClosedFormStatus::Stopped:
    case ClosedFormStatus::ZeroPivotOrOverflow:
      throw TCommandFailure{kExitNoSolution, kNoSolutionText};
  }
  return ResultOutputText(result, names, options.output, separator);
}

// The modes other than the closed-form answer, and the diagnosis before that answer; nothing
// when the answer is to follow.
std::optional<int> RunMode(const TSolveOptions& options, const Problem& problem, char separator,
                           std::ostream& out, std::ostream& err) {
  try {
    if (options.check) return RunCheck(problem, separator, out);
    if (options.longOnly) return RunLongOnly(problem, separator, out, err);
    if (options.frontier) return RunFrontier(problem, separator, out, err);
  } catch (const EProblemValueError& error) {
    throw TCommandFailure{kExitBadInput, error.what()};
  }
  if (problem.count <= kMaxDiagnosedBeforeSolving)
    WriteFindings(DiagnoseProblem(problem, separator), err);
  return std::nullopt;
}

int Run(const TSolveOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  const char separator = options.separator.value_or(DecimalSeparator());
  ProblemFile file = ReadProblem(options.file, in, separator);
  const Extended targetReturn = ReadTargetReturn(file, separator);
  if (const std::optional<int> exitCode = RunMode(options, file.problem, separator, out, err)) {
    return *exitCode;
  }
  ClosedFormBuffers buffers(static_cast<std::uint32_t>(file.problem.count));
  if (const auto failure = LoadClosedForm(file.problem, separator, buffers.Storage())) {
    throw TCommandFailure{kExitBadInput, UnreadableCellText(failure->i, failure->j), true};
  }
  const std::vector<std::string> names = std::move(file.problem.names);
  file = {};
  out << SolveLoaded(buffers.Storage(), targetReturn, separator, names, options, err) << std::flush;
  return kExitSolved;
}

}  // namespace

int RunSolveCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  TSolveOptions options;
  try {
    options = ParseSolveOptions(arguments);
  } catch (const EUsageError& error) {
    err << kCommandName << ": " << error.what() << '\n' << kSolveUsage << '\n';
    return kExitBadInput;
  }
  if (options.help) {
    out << kSolveUsage << '\n' << kSolveHelp << '\n';
    return kExitSolved;
  }
  if (options.version) {
    out << kCommandName << ' ' << kVersion << '\n';
    return kExitSolved;
  }
  Synchronizer::SetMainThread();
  try {
    return Run(options, in, out, err);
  } catch (const EProblemFileError& error) {
    err << kCommandName << ": " << InputName(options.file) << ": " << error.what() << '\n';
    return kExitBadInput;
  } catch (const TCommandFailure& failure) {
    if (!failure.withoutPrefix) err << kCommandName << ": ";
    err << failure.message << '\n';
    return failure.exitCode;
  }
}

}  // namespace kelvora
