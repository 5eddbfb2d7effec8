#include "cli/SolveCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "calc/ClosedForm.h"
#include "calc/PackageCalcUnit.h"
#include "calc/ResultFormat.h"
#include "cli/ClosedFormFileLoad.h"
#include "cli/SolveOptions.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/MessageReporter.h"
#include "platform/Synchronizer.h"
#include "problem/ProblemTextFile.h"
#include "problem/ProblemValues.h"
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

ClosedFormFile ReadProblem(const std::string& file, std::istream& standardInput, char separator) {
  if (file == "-") return LoadClosedFormFile(standardInput, separator);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw TCommandFailure{kExitBadInput, "cannot read " + file + ": it is a directory"};
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw TCommandFailure{kExitBadInput, "cannot open " + file + ": " + std::strerror(errno)};
  }
  return LoadClosedFormFile(stream, separator);
}

Extended ReadTargetReturn(const ClosedFormFile& file, char separator) {
  try {
    return StrToFloat(file.targetReturn, separator);
  } catch (const EConvertError&) {
    throw TCommandFailure{
        kExitBadInput, "line " + std::to_string(file.targetReturnLine) +
                           ": the target return is not a number: " + QuotedText(file.targetReturn)};
  }
}

// The window's message alone on its line, then where the text stood in the file.
std::string UnreadableCellMessage(const ClosedFormFileFailure& failure) {
  return UnreadableCellText(failure.load.i, failure.load.j) + '\n' + kCommandName + ": line " +
         std::to_string(failure.line) + ", field " + std::to_string(failure.field) + ": " +
         ProblemCellMessage(failure.load.cell);
}

// A result that does not reach its reader is no success: a full disk, a closed pipe.
void Write(std::ostream& out, const std::string& text) {
  errno = 0;
  out << text << std::flush;
  if (out) return;
  const int error = errno;
  throw TCommandFailure{
      kExitFailure, std::string("cannot write the result") +
                        (error != 0 ? std::string(": ") + std::strerror(error) : std::string())};
}

std::string ResultText(const ClosedFormResult& result, char separator) {
  std::ostringstream text;
  for (std::size_t i = 0; i < result.weights.size(); ++i) {
    text << i + 1 << '\t' << TPackageCalculator::WeightText(result.weights[i], separator) << '\n';
  }
  text << "risk\t" << ResultNumberText(result.risk, separator) << '\n';
  // A string stream that found no memory drops the rest silently: never half a result.
  if (!text) throw std::bad_alloc();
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
  const ClosedFormFile file = ReadProblem(options.file, in, separator);
  const Extended targetReturn = ReadTargetReturn(file, separator);
  if (file.failure) {
    throw TCommandFailure{kExitBadInput, UnreadableCellMessage(*file.failure), true};
  }
  Write(out, SolveLoaded(file.buffers->Storage(), targetReturn, separator, err));
  return kExitSolved;
}

int RunCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
               std::ostream& err) {
  TSolveOptions options;
  try {
    options = ParseSolveOptions(arguments);
  } catch (const EUsageError& error) {
    err << kCommandName << ": " << error.what() << '\n' << kSolveUsage << '\n';
    return kExitBadInput;
  }
  if (options.help) {
    out << kSolveUsage << '\n' << std::flush;
    if (!out) {
      err << kCommandName << ": cannot write the usage\n";
      return kExitFailure;
    }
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

}  // namespace

int RunSolveCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  try {
    return RunCommand(arguments, in, out, err);
  } catch (const std::bad_alloc&) {
    // Nothing is allocated here: the message is made of literals.
    err << kCommandName << ": out of memory: the problem does not fit in the memory available\n";
    return kExitFailure;
  }
}

}  // namespace kelvora
