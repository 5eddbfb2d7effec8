#include "cli/SolveCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "calc/PackageCalcUnit.h"
#include "cli/ProblemFile.h"
#include "cli/QuotedText.h"
#include "cli/SeparatorTranslation.h"
#include "cli/SolveOptions.h"
#include "cli/StreamReporter.h"
#include "kelvora/Version.h"
#include "platform/CellTable.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/Synchronizer.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-solve";
constexpr int kRiskPrecision = 10;
constexpr int kRiskDigits = 0;

// A failure that ends the command with a message on standard error.
struct TCommandFailure {
  int exitCode;
  std::string message;
};

std::string InputName(const std::string& file) {
  return file == "-" ? std::string("standard input") : file;
}

TProblemTexts ReadProblem(const std::string& file, std::istream& standardInput) {
  if (file == "-") return ReadProblemFile(standardInput);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw TCommandFailure{kExitBadInput, "cannot read " + file + ": it is a directory"};
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw TCommandFailure{kExitBadInput, "cannot open " + file + ": " + std::strerror(errno)};
  }
  return ReadProblemFile(stream);
}

// The three tables of the window, filled as a user would type the problem in.
struct TProblemTables {
  explicit TProblemTables(int count)
      : covGrid(count + 1, count + 1), returnsList(2, count + 1), weightsList(2, count + 1) {}
  TMemoryTable covGrid;
  TMemoryTable returnsList;
  TMemoryTable weightsList;
};

void FillTables(const TProblemTexts& texts, const TSeparatorTranslation& translation,
                TProblemTables& tables) {
  for (int k = 1; k <= texts.count; ++k) {
    tables.returnsList.SetCell(1, k, translation.ToLocale(texts.returns[k - 1]));
    for (int column = 1; column <= texts.count; ++column) {
      tables.covGrid.SetCell(column, k, translation.ToLocale(texts.CovCell(column, k)));
    }
  }
}

Extended ReadTargetReturn(const TProblemTexts& texts, char separator) {
  try {
    return StrToFloat(texts.targetReturn, separator);
  } catch (const EConvertError&) {
    throw TCommandFailure{kExitBadInput, "line " + std::to_string(texts.targetReturnLine) +
                                             ": the target return is not a number: " +
                                             QuotedText(texts.targetReturn)};
  }
}

std::string ResultText(const TPackageCalculator& calculator,
                       const TSeparatorTranslation& translation, char separator) {
  std::ostringstream result;
  for (std::uint32_t i = 0; i < calculator.Count(); ++i) {
    result << i + 1 << '\t'
           << translation.FromLocale(TPackageCalculator::WeightText(calculator.Weight(i))) << '\n';
  }
  result << "risk\t"
         << FloatToStrF(calculator.MinRisk(), TFloatFormat::ffGeneral, kRiskPrecision, kRiskDigits,
                        separator)
         << '\n';
  return result.str();
}

// Loads and solves the problem as the window does; returns the result text.
std::string SolveProblem(TProblemTables& tables, Extended targetReturn,
                         const TSeparatorTranslation& translation, char separator,
                         IMessageReporter& reporter) {
  TPackageCalculator calculator(&tables.covGrid, &tables.returnsList, &tables.weightsList,
                                targetReturn, &reporter);
  // The thread is never started; the destructor ends it without a computation.
  calculator.SetFreeOnTerminate(false);
  try {
    calculator.PrepareStorage();
  } catch (const EConvertError&) {
    // LoadProblem has already reported the cell.
    throw TCommandFailure{kExitBadInput, {}};
  }
  if (!calculator.Solve()) {
    throw TCommandFailure{
        kExitNoSolution,
        "no solution found: the covariance matrix cannot be inverted by elimination without "
        "row exchanges (a pivot became exactly zero, as with a singular matrix or a zero on "
        "the diagonal), or a value exceeded the range of numbers"};
  }
  return ResultText(calculator, translation, separator);
}

int Run(const TSolveOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  const char localeSeparator = DecimalSeparator();
  const char separator = options.separator.value_or(localeSeparator);
  const TSeparatorTranslation translation(separator, localeSeparator);
  std::optional<TProblemTables> tables;
  Extended targetReturn = 0;
  {
    const TProblemTexts texts = ReadProblem(options.file, in);
    targetReturn = ReadTargetReturn(texts, separator);
    tables.emplace(texts.count);
    FillTables(texts, translation, *tables);
  }
  TStreamReporter reporter(err);
  out << SolveProblem(*tables, targetReturn, translation, separator, reporter) << std::flush;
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
    if (!failure.message.empty()) err << kCommandName << ": " << failure.message << '\n';
    return failure.exitCode;
  }
}

}  // namespace kelvora
