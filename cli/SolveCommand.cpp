#include "cli/SolveCommand.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <variant>

#include "calc/ClosedForm.h"
#include "calc/NoSolutionText.h"
#include "calc/ResultFormat.h"
#include "cli/AllocateMode.h"
#include "cli/ClosedFormFileLoad.h"
#include "cli/ClosedFormLoad.h"
#include "cli/ConstrainedMode.h"
#include "cli/MinimumVarianceReturn.h"
#include "cli/ResultOutput.h"
#include "cli/RiskFreeMode.h"
#include "cli/SolveContributions.h"
#include "cli/SolveMethod.h"
#include "cli/SolveModes.h"
#include "cli/SolveOptions.h"
#include "cli/SolveProgress.h"
#include "kelvora/Version.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/MessageReporter.h"
#include "platform/NumberText.h"
#include "platform/Synchronizer.h"
#include "platform/SystemErrorText.h"
#include "problem/NoTargetReturn.h"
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
  return file == "-" ? std::string("стандартный ввод") : file;
}

// The problem's input: standard input, or the file opened into `stream`.
std::istream& OpenInput(const std::string& file, std::istream& standardInput,
                        std::ifstream& stream) {
  if (file == "-") return standardInput;
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw TCommandFailure{kExitBadInput,
                          "не удаётся прочитать " + file + ": " + SystemErrorText(EISDIR)};
  }
  stream.open(file, std::ios::binary);
  if (!stream) {
    throw TCommandFailure{kExitBadInput,
                          "не удаётся открыть " + file + ": " + SystemErrorText(errno)};
  }
  return stream;
}

// The target return of the problem; nothing when the problem leaves it to the solver.
std::optional<Extended> ReadTargetReturn(const std::string& text, std::int64_t line,
                                         char separator) {
  if (SetsNoTargetReturn(text)) return std::nullopt;
  const TWrittenNumber number = ReadWrittenNumber(text, separator);
  if (number.status == TFloatText::Number) return number.value;
  throw TCommandFailure{kExitBadInput,
                        "строка " + std::to_string(line) + ": " +
                            ProblemCellMessage({ProblemCell::Kind::TargetReturn, 0, 0, text})};
}

// The window's message alone on its line, then where the text stood in the file.
std::string UnreadableCellMessage(const ClosedFormFileFailure& failure, int count) {
  return UnreadableCellText(failure.cell, count) + '\n' + kCommandName + ": строка " +
         std::to_string(failure.line) + ", поле " + std::to_string(failure.field) + ": " +
         ProblemCellMessage(failure.cell);
}

// A result that does not reach its reader is no success: a full disk, a closed pipe.
void Write(std::ostream& out, const std::string& text) {
  errno = 0;
  out << text << std::flush;
  if (out) return;
  const int error = errno;
  throw TCommandFailure{kExitFailure,
                        std::string("не удалось записать результат") +
                            (error != 0 ? ": " + SystemErrorText(error) : std::string())};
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

// The target a problem without one is solved at, said on standard error.
Extended MinimumVarianceTarget(ClosedFormBuffers& buffers, char separator, std::ostream& err) {
  // Its elimination works in the space the elimination of the answer would.
  buffers.AddEliminationSpace();
  const auto target = MinimumVarianceReturn(buffers.Storage());
  if (const auto* status = std::get_if<ClosedFormStatus>(&target)) {
    ClosedFormResult failed;
    failed.status = *status;
    throw TCommandFailure{kExitNoSolution, NoSolutionMessage(failed, 0.0L, separator)};
  }
  const Extended ret = std::get<Extended>(target);
  err << kCommandName
      << ": задача не задаёт целевую доходность: взята доходность портфеля наименьшего риска "
      << ResultNumberText(ret, separator) << '\n';
  return ret;
}

// Solves on the loaded storage as the window does; returns the result text and exit code.
// The composition is made of the elimination's sums and products: it takes the elimination.
SolveMethod MethodOf(const TSolveOptions& options) {
  return options.composition ? SolveMethod::Design : options.method;
}

// V is kept through the solve where the output needs it: the contributions, the composition.
TSolvedAnswer SolveLoaded(ClosedFormBuffers& buffers, std::optional<Extended> target,
                          char separator, const std::vector<std::string>& names,
                          const TSolveOptions& options, std::optional<Extended> rate,
                          std::ostream& err) {
  const Extended targetReturn = target ? *target : MinimumVarianceTarget(buffers, separator, err);
  const bool keep = options.composition || options.output != ResultOutputFormat::Text;
  std::optional<KeptStorageCovariance> kept;
  const ClosedFormResult result = SolveByMethod(
      buffers, targetReturn, MethodOf(options), separator,
      [&](const ClosedFormStorage& storage) {
        if (keep) kept.emplace(storage);  // before the elimination overwrites V
        return SolveShowingProgress(storage, targetReturn, options.threads,
                                    ShowsProgress(err, storage.count, options.quiet), err);
      },
      err);
  const ClosedFormStorage storage = buffers.Storage();
  if (keep && !kept) {
    // The factorisation answered: V is whole in cov, and symmetric (else the elimination would
    // have answered), so its upper triangle serves as the kept one and keeping it writes each
    // cell's own value back.
    ClosedFormStorage intact = storage;
    intact.inversePrev = intact.cov;
    kept.emplace(intact);
  }
  if (!result.HasWeights()) {
    throw TCommandFailure{kExitNoSolution, NoSolutionMessage(result, targetReturn, separator)};
  }
  const int exitCode = ReportResultNotes(result, separator, err);
  if (options.composition) {
    TSolvedAnswer answer;
    const int composed =
        WriteLineComposition(result, storage, *kept, options.points, answer.text, err);
    answer.exitCode = std::max(exitCode, composed);
    return answer;
  }
  const RiskContributions contributions =
      kept ? ContributionsOf(result.weights, kept->Cell()) : RiskContributions{};
  return {WithPlainSharpe(ResultOutputText(result.weights, result.risk, contributions, names,
                                           options.output, separator),
                          options.output, targetReturn, result.risk, rate, separator),
          exitCode};
}

// The mode's answer, made whole in memory, so that every mode's write is checked alike.
int RunModeInto(const TSolveOptions& options, const Problem& problem, char separator,
                std::ostream& out, std::ostream& err) {
  try {
    if (options.check) return RunCheck(problem, separator, out);
    if (options.constrained && options.composition)
      return RunConstrainedComposition(problem, separator, options.points, out, err);
    if (options.constrained) {
      if (options.frontier)
        return RunConstrainedFrontier(problem, separator, options.output, out, err);
      if (!options.RiskFreeAsked()) {
        return RunConstrained(problem, separator, options.output, out, err,
                              PlainAnswerRate(options, problem.riskFree, separator));
      }
    }
    if (options.longOnly && options.composition)
      return RunLongOnlyComposition(problem, separator, options.points, out, err);
    if (options.RiskFreeAsked()) return RunRiskFree(options, problem, separator, out, err);
    if (options.longOnly) {
      return RunLongOnly(problem, separator, options.output, out, err,
                         PlainAnswerRate(options, problem.riskFree, separator));
    }
    return RunFrontier(problem, separator, options.output, out, err);
  } catch (const EProblemValueError& error) {
    throw TCommandFailure{kExitBadInput, error.what()};
  }
}

// --check, --long-only, --frontier, --tangency and --target-risk read the whole problem, texts
// and all.
int RunReadMode(const TSolveOptions& options, const ProblemFile& file, char separator,
                std::ostream& out, std::ostream& err) {
  const std::optional<Extended> target =
      ReadTargetReturn(file.problem.targetReturn, file.lines.targetReturn, separator);
  if (!target && options.constrained && !options.frontier && !options.composition &&
      !options.RiskFreeAsked()) {
    throw TCommandFailure{kExitBadInput, "строка " + std::to_string(file.lines.targetReturn) +
                                             ": задача не задаёт целевую доходность, а "
                                             "--constrained решает только для заданной"};
  }
  if (!target && options.longOnly && !options.composition && !options.RiskFreeAsked()) {
    throw TCommandFailure{kExitBadInput, "строка " + std::to_string(file.lines.targetReturn) +
                                             ": задача не задаёт целевую доходность, а "
                                             "--long-only решает только для заданной"};
  }
  std::ostringstream answer;
  const int exitCode = RunModeInto(options, file.problem, separator, answer, err);
  if (!answer) throw std::bad_alloc();
  Write(out, answer.str());
  return exitCode;
}

int RunMode(const TSolveOptions& options, std::istream& input, char separator, std::ostream& out,
            std::ostream& err) {
  return RunReadMode(options, ReadProblemFile(input, separator), separator, out, err);
}

// The rate of the answer's Sharpe ratio: --risk-free or the file's riskfree line.
std::optional<Extended> AnswerRate(const TSolveOptions& options, const std::string& fileRate,
                                   char separator) {
  try {
    return PlainAnswerRate(options, fileRate, separator);
  } catch (const EProblemValueError& error) {
    throw TCommandFailure{kExitBadInput, error.what()};
  }
}

// A table: read whole, then loaded once, its findings quoting its texts.
TSolvedAnswer SolveTable(ProblemFile& file, char separator, const TSolveOptions& options,
                         std::ostream& err) {
  const std::optional<Extended> targetReturn =
      ReadTargetReturn(file.problem.targetReturn, file.lines.targetReturn, separator);
  const int count = file.problem.count;
  const auto n = static_cast<std::uint32_t>(count);
  ClosedFormBuffers buffers(n, SpaceFor(MethodOf(options), n));
  if (const auto failure = LoadClosedForm(file.problem, separator, buffers.Storage(), false)) {
    throw TCommandFailure{kExitBadInput, UnreadableCellText(*failure, count), true};
  }
  WriteFindings(
      DiagnoseStorage(buffers.Storage(), file.problem, separator, ChecksBeforeSolving(count)), err);
  const std::vector<std::string> names = std::move(file.problem.names);
  const std::optional<Extended> rate = AnswerRate(options, file.problem.riskFree, separator);
  file = {};
  return SolveLoaded(buffers, targetReturn, separator, names, options, rate, err);
}

// A text file: loaded row by row straight into the solver's storage, so that a large problem
// never holds its texts and its numbers at once.
TSolvedAnswer SolveText(ClosedFormFile& file, char separator, const TSolveOptions& options,
                        std::ostream& err) {
  const std::optional<Extended> targetReturn =
      ReadTargetReturn(file.targetReturn, file.targetReturnLine, separator);
  if (file.failure) {
    throw TCommandFailure{kExitBadInput, UnreadableCellMessage(*file.failure, file.count), true};
  }
  const ClosedFormStorage storage = file.buffers->Storage();
  WriteFindings(DiagnoseStorage(storage, separator, ChecksBeforeSolving(file.count)), err);
  const std::optional<Extended> rate = AnswerRate(options, file.riskFree, separator);
  return SolveLoaded(*file.buffers, targetReturn, separator, {}, options, rate, err);
}

// What the order is made of, read before the answer's solve consumes the problem.
AllocationInput ReadAllocation(const Problem& problem, const ProblemTextLines& lines,
                               char separator) {
  try {
    AllocationInput input = ReadAllocationInput(problem, lines, separator);
    input.cov = ReadMatrixValues(problem, separator).cov;
    return input;
  } catch (const TAllocationError& error) {
    throw TCommandFailure{kExitBadInput, error.message};
  } catch (const EProblemValueError& error) {
    throw TCommandFailure{kExitBadInput, error.what()};
  }
}

// --allocate: the answer of the mode asked, made as its tsv, then the order of its weights.
int RunAllocation(const TSolveOptions& options, std::istream& input, char separator,
                  std::ostream& out, std::ostream& err) {
  ProblemFile file = ReadProblemFile(input, separator);
  const AllocationInput allocation = ReadAllocation(file.problem, file.lines, separator);
  TSolveOptions answerOptions = options;
  answerOptions.output = ResultOutputFormat::Tsv;
  answerOptions.allocate.reset();
  std::ostringstream answer;
  int exitCode = kExitSolved;
  if (options.longOnly || options.constrained || options.RiskFreeAsked()) {
    exitCode = RunReadMode(answerOptions, file, separator, answer, err);
  } else {
    const TSolvedAnswer solved = SolveTable(file, separator, answerOptions, err);
    answer << solved.text;
    exitCode = solved.exitCode;
  }
  if (exitCode != kExitSolved) return exitCode;
  std::ostringstream order;
  try {
    WriteAllocation(answer.str(), allocation, *options.allocate, options.output, separator, order,
                    err);
  } catch (const TAllocationError& error) {
    throw TCommandFailure{kExitBadInput, error.message};
  }
  Write(out, order.str());
  return kExitSolved;
}

int Run(const TSolveOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  const char separator = options.separator.value_or(DecimalSeparator());
  std::ifstream stream;
  std::istream& input = OpenInput(options.file, in, stream);
  if (options.allocate) return RunAllocation(options, input, separator, out, err);
  if (options.check || options.longOnly || options.frontier || options.constrained ||
      options.RiskFreeAsked()) {
    return RunMode(options, input, separator, out, err);
  }
  std::optional<ClosedFormFile> text;
  ProblemFile table;
  const ProblemFormat format = ReadProblemFileOrStream(
      input, separator,
      [&](std::istream& textInput) {
        text.emplace(LoadClosedFormFile(textInput, separator, [&](std::uint32_t count) {
          return SpaceFor(MethodOf(options), count);
        }));
      },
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
      err << kCommandName << ": не удалось записать справку\n";
      return kExitFailure;
    }
    return kExitSolved;
  }
  if (options.version) {
    out << kCommandName << ' ' << kVersion << '\n' << std::flush;
    if (!out) {
      err << kCommandName << ": не удалось записать версию\n";
      return kExitFailure;
    }
    return kExitSolved;
  }
  Synchronizer::SetMainThread();
  try {
    return Run(options, in, out, err);
  } catch (const EProblemReadError& error) {
    err << kCommandName << ": не удаётся прочитать " << InputName(options.file) << ": "
        << error.what() << '\n';
    return kExitBadInput;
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
    err << kCommandName << ": не хватило памяти: задача не помещается в доступную память\n";
    return kExitFailure;
  } catch (const std::exception& error) {
    // Whatever else escapes still ends with a message and an exit code, never an abort.
    err << kCommandName << ": непредвиденная ошибка: " << error.what() << '\n';
    return kExitFailure;
  } catch (...) {
    err << kCommandName << ": непредвиденная ошибка\n";
    return kExitFailure;
  }
}

}  // namespace kelvora
