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
#include "cli/SolveOptions.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/MessageReporter.h"
#include "platform/Synchronizer.h"
#include "problem/ProblemTextFile.h"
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

ProblemTextFile ReadProblem(const std::string& file, std::istream& standardInput) {
  if (file == "-") return ReadProblemTextFile(standardInput);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw TCommandFailure{kExitBadInput, "cannot read " + file + ": it is a directory"};
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw TCommandFailure{kExitBadInput, "cannot open " + file + ": " + std::strerror(errno)};
  }
  return ReadProblemTextFile(stream);
}

Extended ReadTargetReturn(const ProblemTextFile& file, char separator) {
  try {
    return StrToFloat(file.problem.targetReturn, separator);
  } catch (const EConvertError&) {
    throw TCommandFailure{kExitBadInput, "line " + std::to_string(file.lines.targetReturn) +
                                             ": the target return is not a number: " +
                                             QuotedText(file.problem.targetReturn)};
  }
}

std::string ResultText(const ClosedFormResult& result, char separator) {
  std::ostringstream text;
  for (std::size_t i = 0; i < result.weights.size(); ++i) {
    text << i + 1 << '\t' << TPackageCalculator::WeightText(result.weights[i], separator) << '\n';
  }
  text << "risk\t" << ResultNumberText(result.risk, separator) << '\n';
  return text.str();
}

// The command's own words for a run without a result, naming its cause.
std::string NoSolutionMessage(const ClosedFormResult& result, Extended targetReturn,
                              char separator) {
  switch (result.status) {
    case ClosedFormStatus::ZeroPivot:
      return "no solution found: a pivot became exactly zero while inverting the covariance "
             "matrix by elimination without row exchanges (a singular matrix, or a zero on the "
             "diagonal)";
    case ClosedFormStatus::Overflow:
      return "no solution found: a value exceeded the range of numbers";
    case ClosedFormStatus::DegenerateReturns:
      return "no solution: the expected returns of all securities equal " +
             ResultNumberText(result.commonReturn, separator) +
             ", so no portfolio reaches the target return " +
             ResultNumberText(targetReturn, separator);
    default:
      return "no solution found";
  }
}

// Solves on the loaded storage as the window does; returns the result text.
std::string SolveLoaded(const ClosedFormStorage& storage, Extended targetReturn, char separator,
                        std::ostream& err) {
  const std::atomic<bool> neverStop{false};
  const ClosedFormResult result = SolveClosedForm(storage, targetReturn, neverStop);
  if (!result.HasWeights()) {
    throw TCommandFailure{kExitNoSolution, NoSolutionMessage(result, targetReturn, separator)};
  }
  // The window's math-error report, on standard error.
  if (result.status == ClosedFormStatus::NegativeVariance) err << "sqrt: DOMAIN error\n";
  return ResultText(result, separator);
}

int Run(const TSolveOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  const char separator = options.separator.value_or(DecimalSeparator());
  ProblemTextFile file = ReadProblem(options.file, in);
  const Extended targetReturn = ReadTargetReturn(file, separator);
  ClosedFormBuffers buffers(static_cast<std::uint32_t>(file.problem.count));
  if (const auto failure = LoadClosedForm(file.problem, separator, buffers.Storage())) {
    throw TCommandFailure{kExitBadInput, UnreadableCellText(failure->i, failure->j), true};
  }
  file = {};
  out << SolveLoaded(buffers.Storage(), targetReturn, separator, err) << std::flush;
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
    out << kSolveUsage << '\n';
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
