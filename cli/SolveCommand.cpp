#include "cli/SolveCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "calc/ClosedForm.h"
#include "calc/NoSolutionText.h"
#include "calc/PackageCalcUnit.h"
#include "calc/ResultFormat.h"
#include "cli/ClosedFormFileLoad.h"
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

// The problem's input: standard input, or the file opened into `stream`.
std::istream& OpenInput(const std::string& file, std::istream& standardInput,
                        std::ifstream& stream) {
  if (file == "-") return standardInput;
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw TCommandFailure{kExitBadInput, "cannot read " + file + ": it is a directory"};
  }
  stream.open(file, std::ios::binary);
  if (!stream) {
    throw TCommandFailure{kExitBadInput, "cannot open " + file + ": " + std::strerror(errno)};
  }
  return stream;
}

Extended ReadTargetReturn(const std::string& text, std::int64_t line, char separator) {
  try {
    return StrToFloat(text, separator);
  } catch (const EConvertError&) {
    throw TCommandFailure{kExitBadInput,
                          "line " + std::to_string(line) +
                              ": the target return is not a number: " + QuotedText(text)};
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

// The command's own words for a run without a result, naming its cause.
std::string NoSolutionMessage(const ClosedFormResult& result, Extended targetReturn,
                              char separator) {
  const std::string text = NoSolutionText(result, targetReturn, separator);
  return text.empty() ? std::string("Решение не найдено") : text;
}

// The answer's text and the command's exit code.
struct TSolvedAnswer {
  std::string text;
  int exitCode = kExitSolved;
};

// What the answer carries besides its numbers, on standard error. A risk that is not a number
// is printed as the window shows it, but it is no answer a script may take: exit 3.
int ReportResultNotes(const ClosedFormResult& result, char separator, std::ostream& err) {
  if (const std::string note = RefinedNoteText(result, separator); !note.empty()) {
    err << kCommandName << ": " << note << '\n';
  }
  if (const std::string note = RisklessNoteText(result); !note.empty()) {
    err << kCommandName << ": " << note << '\n';
  }
  if (result.status != ClosedFormStatus::NegativeVariance) return kExitSolved;
  // The window's math-error report.
  err << "sqrt: DOMAIN error\n";
  return kExitNoSolution;
}

// Solves on the loaded storage as the window does; returns the result text.
TSolvedAnswer SolveLoaded(const ClosedFormStorage& storage, Extended targetReturn, char separator,
                          const std::vector<std::string>& names, const TSolveOptions& options,
                          std::ostream& err) {
  const ClosedFormResult result =
      SolveShowingProgress(storage, targetReturn, options.threads,
                           ShowsProgress(err, storage.count, options.quiet), err);
  if (!result.HasWeights()) {
    throw TCommandFailure{kExitNoSolution, NoSolutionMessage(result, targetReturn, separator)};
  }
  const int exitCode = ReportResultNotes(result, separator, err);
  return {ResultOutputText(result, names, options.output, separator), exitCode};
}

// --check, --long-only and --frontier read the whole problem, texts and all.
int RunMode(const TSolveOptions& options, std::istream& input, char separator, std::ostream& out,
            std::ostream& err) {
  const ProblemFile file = ReadProblemFile(input, separator);
  ReadTargetReturn(file.problem.targetReturn, file.lines.targetReturn, separator);
  try {
    if (options.check) return RunCheck(file.problem, separator, out);
    if (options.longOnly) return RunLongOnly(file.problem, separator, out, err);
    return RunFrontier(file.problem, separator, out, err);
  } catch (const EProblemValueError& error) {
    throw TCommandFailure{kExitBadInput, error.what()};
  }
}

// A table: read whole, then loaded, its findings quoting its texts.
TSolvedAnswer SolveTable(ProblemFile& file, char separator, const TSolveOptions& options,
                         std::ostream& err) {
  const Extended targetReturn =
      ReadTargetReturn(file.problem.targetReturn, file.lines.targetReturn, separator);
  WriteFindings(DiagnoseProblem(file.problem, separator, ChecksBeforeSolving(file.problem.count)),
                err);
  ClosedFormBuffers buffers(static_cast<std::uint32_t>(file.problem.count));
  if (const auto failure = LoadClosedForm(file.problem, separator, buffers.Storage())) {
    throw TCommandFailure{kExitBadInput, UnreadableCellText(failure->i, failure->j), true};
  }
  const std::vector<std::string> names = std::move(file.problem.names);
  file = {};
  return SolveLoaded(buffers.Storage(), targetReturn, separator, names, options, err);
}

// A text file: loaded row by row straight into the solver's storage, so that a large problem
// never holds its texts and its numbers at once.
TSolvedAnswer SolveText(const ClosedFormFile& file, char separator, const TSolveOptions& options,
                        std::ostream& err) {
  const Extended targetReturn =
      ReadTargetReturn(file.targetReturn, file.targetReturnLine, separator);
  if (file.failure) {
    throw TCommandFailure{kExitBadInput, UnreadableCellMessage(*file.failure), true};
  }
  const ClosedFormStorage storage = file.buffers->Storage();
  WriteFindings(DiagnoseStorage(storage, separator, ChecksBeforeSolving(file.count)), err);
  return SolveLoaded(storage, targetReturn, separator, {}, options, err);
}

int Run(const TSolveOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  const char separator = options.separator.value_or(DecimalSeparator());
  std::ifstream stream;
  std::istream& input = OpenInput(options.file, in, stream);
  if (options.check || options.longOnly || options.frontier) {
    return RunMode(options, input, separator, out, err);
  }
  std::optional<ClosedFormFile> text;
  ProblemFile table;
  const ProblemFormat format = ReadProblemFileOrStream(
      input, separator,
      [&](std::istream& textInput) { text.emplace(LoadClosedFormFile(textInput, separator)); },
      table);
  const TSolvedAnswer answer = format == ProblemFormat::Text
                                   ? SolveText(*text, separator, options, err)
                                   : SolveTable(table, separator, options, err);
  Write(out, answer.text);
  return answer.exitCode;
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
    out << kSolveUsage << '\n' << kSolveHelp << '\n' << std::flush;
    if (!out) {
      err << kCommandName << ": cannot write the usage\n";
      return kExitFailure;
    }
    return kExitSolved;
  }
  if (options.version) {
    out << kCommandName << ' ' << kVersion << '\n' << std::flush;
    if (!out) {
      err << kCommandName << ": cannot write the version\n";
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
