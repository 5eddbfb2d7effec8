// Every mode of both commands, in every output form, against what can happen to its output:
// nothing (the answer itself is checked against hand-solved values), a full disk, a reader
// that went away, and memory that runs out at any allocation. A failed write is exit 1 with
// a message in every mode; never a success, another code or a death by signal.
// Its own binary: it replaces the global operator new (support/AllocationFailure.h), and runs
// the real programs for the disk and the pipe, as a shell would start them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/EstimateCommand.h"
#include "cli/SolveCommand.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/SystemErrorText.h"
#include "problem/ProblemTextFile.h"
#include "support/AllocationFailure.h"

extern char** environ;

namespace kelvora {
namespace {

using testing::gAllocationsBeforeFailure;

// ---- Fixtures and their answers, solved by hand (and checked with mpmath) ----------------

const std::string kThree = "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
// At 0.15 no weight is negative, so the long-only answer is the closed form's.
const std::vector<long double> kThreeWeights = {
    0.3409090909090909090909L, 0.3181818181818181818182L, 0.3409090909090909090909L};
constexpr long double kThreeRisk = 0.1971386222018312768657L;

// Corners of the long-only frontier: security 1 alone, the global minimum-variance portfolio
// (all weights positive, so a corner), security 3 alone.
struct Corner {
  long double ret;
  long double risk;
  std::vector<long double> weights;
};
const std::vector<Corner> kCorners = {
    {0.1L, 0.2L, {1, 0, 0}},
    {0.1251282051282051282051L,
     0.1670252552682853930201L,
     {0.6461538461538461538462L, 0.2051282051282051282051L, 0.1487179487179487179487L}},
    {0.2L, 0.4L, {0, 0, 1}}};

// Two uncorrelated securities and a risk-free rate of 0.05: the tangency portfolio is 3/7, 4/7,
// its Sharpe ratio sqrt(0.3125).
const std::string kTwoWithRate = "2\n-\n0.1 0.2\n0.04 0\n0 0.09\nriskfree 0.05\n";

// A correlation of 2: findings, so --check exits 4.
const std::string kFindings = "2\n0.3\n0.1 0.2\n1 2\n2 1\n";
const std::string kFinding = "Корреляция бумаг 1 и 2 равна 2";

// Returns A: 0.1, -0.1, 0.1; B: 0, 0.05, -0.1. Per period: means 1/30 and -1/60; sample
// covariances 1/75, -1/150 and 7/1200.
const std::string kHistory = "A;B\n100;100\n110;100\n99;105\n108.9;94.5\n";

// ---- Reading what was written --------------------------------------------------------------

bool Near(long double value, long double expected, long double tolerance) {
  return std::fabs(value - expected) <= tolerance * std::max(1.0L, std::fabs(expected));
}

std::vector<std::string> Split(const std::string& text, char mark) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, mark)) parts.push_back(part);
  if (!text.empty() && text.back() == mark && mark != '\n') parts.emplace_back();
  return parts;
}

long double Number(const std::string& text) {
  return StrToFloat(text, '.');
}

bool IsNumber(const std::string& text) {
  try {
    Number(text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// Significant digits of a raw value: a script's value must carry more than the 10 shown.
int SignificantDigits(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find_first_of("eE"));
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string::npos) return 0;
  int digits = 0;
  for (std::size_t i = first; i < mantissa.size(); ++i) digits += std::isdigit(mantissa[i]) ? 1 : 0;
  return digits;
}

// The number that starts at `at` of a JSON text, as written; empty when none does.
std::string JsonNumberAt(const std::string& json, std::size_t at) {
  std::size_t end = at;
  while (end < json.size() &&
         std::string_view("0123456789.eE+-").find(json[end]) != std::string_view::npos) {
    ++end;
  }
  const std::string text = json.substr(at, end - at);
  return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')
             ? text
             : std::string();
}

// The numbers after `"key": ` in a JSON text, in order, as written.
std::vector<std::string> JsonValues(const std::string& json, const std::string& key) {
  std::vector<std::string> values;
  const std::string marker = "\"" + key + "\": ";
  for (std::size_t at = json.find(marker); at != std::string::npos;
       at = json.find(marker, at + 1)) {
    const std::string number = JsonNumberAt(json, at + marker.size());
    if (!number.empty()) values.push_back(number);
  }
  return values;
}

// Every JSON number in the text (a value after ':', '[' or ','), as written.
std::vector<std::string> JsonNumbers(const std::string& json) {
  std::vector<std::string> values;
  for (std::size_t at = 0; at < json.size(); ++at) {
    if (json[at] != ':' && json[at] != '[' && json[at] != ',') continue;
    std::size_t from = at + 1;
    while (from < json.size() && (json[from] == ' ' || json[from] == '\n')) ++from;
    const std::string number = JsonNumberAt(json, from);
    if (!number.empty()) values.push_back(number);
  }
  return values;
}

void ExpectWholeJson(const std::string& out) {
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out.front() == '{' || out.front() == '[') << out;
  EXPECT_TRUE(out.ends_with("}\n") || out.ends_with("]\n")) << out;
  int depth = 0;
  for (const char c : out) {
    depth += (c == '{' || c == '[') ? 1 : (c == '}' || c == ']') ? -1 : 0;
    EXPECT_GE(depth, 0) << out;
  }
  EXPECT_EQ(depth, 0) << out;
}

// ---- The answer of each mode in each form ----------------------------------------------

void ExpectPortfolioText(const std::string& out) {
  EXPECT_EQ(out, "1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\nrisk\t0.1971386222\n");
}

void ExpectPortfolioTsv(const std::string& out) {
  const std::vector<std::string> lines = Split(out, '\n');
  ASSERT_EQ(lines.size(), 5u) << out;
  EXPECT_EQ(lines[0], "security\tname\tweight\ttext\tmarginal\tcontribution\tshare");
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> fields = Split(lines[k], '\t');
    const bool risk = k == 4;
    ASSERT_EQ(fields.size(), risk ? 4u : 7u) << lines[k];
    EXPECT_EQ(fields[0], risk ? std::string("risk") : std::to_string(k));
    const long double expected = risk ? kThreeRisk : kThreeWeights[k - 1];
    EXPECT_TRUE(Near(Number(fields[2]), expected, 1e-15L)) << lines[k];
    EXPECT_GE(SignificantDigits(fields[2]), 18) << lines[k];
  }
}

void ExpectPortfolioJson(const std::string& out) {
  ExpectWholeJson(out);
  const std::vector<std::string> weights = JsonValues(out, "weight");
  ASSERT_EQ(weights.size(), 3u) << out;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Near(Number(weights[i]), kThreeWeights[i], 1e-15L)) << weights[i];
    EXPECT_GE(SignificantDigits(weights[i]), 18) << weights[i];
  }
  const std::vector<std::string> risk = JsonValues(out, "value");
  ASSERT_EQ(risk.size(), 1u) << out;
  EXPECT_TRUE(Near(Number(risk[0]), kThreeRisk, 1e-15L)) << risk[0];
}

// Rows of tab-separated numbers (a header line above them is allowed): return, risk, then
// the weights, by strictly increasing return, through the three known corners.
void ExpectCornerRows(const std::string& out, long double tolerance, int leastDigits) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Split(out, '\n')) {
    const std::vector<std::string> fields = Split(line, '\t');
    if (rows.empty() && !fields.empty() && !IsNumber(fields[0])) continue;  // the header
    ASSERT_EQ(fields.size(), 5u) << line;
    for (const std::string& field : fields) ASSERT_TRUE(IsNumber(field)) << line;
    rows.push_back(fields);
  }
  ASSERT_GE(rows.size(), 3u) << out;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    EXPECT_LT(Number(rows[r - 1][0]), Number(rows[r][0])) << out;
  }
  for (const Corner& corner : kCorners) {
    bool found = false;
    for (const auto& row : rows) {
      if (!Near(Number(row[0]), corner.ret, tolerance)) continue;
      found = true;
      EXPECT_TRUE(Near(Number(row[1]), corner.risk, tolerance)) << row[1];
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Near(Number(row[2 + i]), corner.weights[i], tolerance)) << row[2 + i];
      }
      if (leastDigits > 0) {
        EXPECT_GE(SignificantDigits(row[1]), leastDigits) << row[1];
      }
    }
    EXPECT_TRUE(found) << "no corner at " << static_cast<double>(corner.ret) << ":\n" << out;
  }
}

void ExpectCornersJson(const std::string& out) {
  ExpectWholeJson(out);
  std::vector<long double> numbers;
  for (const std::string& text : JsonNumbers(out)) numbers.push_back(Number(text));
  for (const Corner& corner : kCorners) {
    for (const long double value : {corner.ret, corner.risk}) {
      EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(),
                              [&](long double n) { return Near(n, value, 1e-15L); }))
          << static_cast<double>(value) << " missing:\n"
          << out;
    }
  }
}

void ExpectFindings(const std::string& out) {
  EXPECT_NE(out.find(kFinding), std::string::npos) << out;
}

void ExpectEstimatedProblem(const std::string& out) {
  std::istringstream in(out);
  const Problem problem = ReadProblemTextFile(in).problem;
  ASSERT_EQ(problem.count, 2);
  EXPECT_EQ(problem.targetReturn, "0.02");
  const long double returns[] = {1.0L / 30, -1.0L / 60};
  const long double cov[2][2] = {{1.0L / 75, -1.0L / 150}, {-1.0L / 150, 7.0L / 1200}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Near(Number(problem.returns[i]), returns[i], 1e-13L)) << problem.returns[i];
    for (int j = 0; j < 2; ++j) {
      EXPECT_TRUE(Near(Number(problem.CovCell(j + 1, i + 1)), cov[i][j], 1e-13L));
    }
  }
}

// ---- The table ---------------------------------------------------------------------------

enum class Program { Solve, Estimate };

enum class Output { Answered, FullDisk, ClosedPipe, OutOfMemory };
const std::vector<Output> kEveryOutput = {Output::Answered, Output::FullDisk, Output::ClosedPipe,
                                          Output::OutOfMemory};

struct Row {
  std::string name;
  Program program;
  std::vector<std::string> options;
  std::string input;
  int answeredExit;
  std::function<void(const std::string&)> expectAnswer;
  std::vector<Output> outputs = kEveryOutput;
};

std::vector<std::string> WithForm(std::vector<std::string> options, const char* form) {
  options.push_back(std::string("--output=") + form);
  return options;
}

std::vector<Row> Rows() {
  const std::vector<std::string> point = {"--separator", "."};
  auto mode = [&](const char* option) {
    std::vector<std::string> options = point;
    if (*option != '\0') options.emplace_back(option);
    return options;
  };
  return {
      {"SolveText", Program::Solve, WithForm(mode(""), "text"), kThree, 0, ExpectPortfolioText},
      {"SolveTsv", Program::Solve, WithForm(mode(""), "tsv"), kThree, 0, ExpectPortfolioTsv},
      {"SolveJson", Program::Solve, WithForm(mode(""), "json"), kThree, 0, ExpectPortfolioJson},
      {"CheckText", Program::Solve, WithForm(mode("--check"), "text"), kFindings, 4,
       ExpectFindings},
      {"CheckTsv", Program::Solve, WithForm(mode("--check"), "tsv"), kFindings, 4, ExpectFindings},
      {"CheckJson", Program::Solve, WithForm(mode("--check"), "json"), kFindings, 4,
       ExpectFindings},
      {"LongOnlyText", Program::Solve, WithForm(mode("--long-only"), "text"), kThree, 0,
       ExpectPortfolioText},
      {"LongOnlyTsv", Program::Solve, WithForm(mode("--long-only"), "tsv"), kThree, 0,
       ExpectPortfolioTsv},
      {"LongOnlyJson", Program::Solve, WithForm(mode("--long-only"), "json"), kThree, 0,
       ExpectPortfolioJson},
      {"FrontierText", Program::Solve, WithForm(mode("--frontier"), "text"), kThree, 0,
       [](const std::string& out) { ExpectCornerRows(out, 1e-9L, 0); }},
      {"FrontierTsv", Program::Solve, WithForm(mode("--frontier"), "tsv"), kThree, 0,
       [](const std::string& out) { ExpectCornerRows(out, 1e-15L, 18); }},
      {"FrontierJson", Program::Solve, WithForm(mode("--frontier"), "json"), kThree, 0,
       ExpectCornersJson},
      {"TangencyText", Program::Solve, WithForm(mode("--tangency"), "text"), kTwoWithRate, 0,
       [](const std::string& out) {
         EXPECT_EQ(out,
                   "1\t0.4285714286\n2\t0.5714285714\nrisk\t0.1916629695\nsharpe\t0.5590169944\n");
       }},
      {"TangencyTsv", Program::Solve, WithForm(mode("--tangency"), "tsv"), kTwoWithRate, 0,
       [](const std::string& out) {
         EXPECT_NE(out.find("\nsharpe\t\t0.5590169943749474"), std::string::npos) << out;
       }},
      {"TangencyJson", Program::Solve, WithForm(mode("--tangency"), "json"), kTwoWithRate, 0,
       [](const std::string& out) {
         EXPECT_NE(out.find("\"sharpe\": {\"value\": 0.5590169943749474"), std::string::npos)
             << out;
       }},
      // kelvora-estimate writes one form, the text problem.
      {"EstimateText",
       Program::Estimate,
       {"--separator", ".", "--periods-per-year", "1", "--target", "0.02"},
       kHistory,
       0,
       ExpectEstimatedProblem},
  };
}

struct Case {
  Row row;
  Output output;
};

void PrintTo(const Case& testCase, std::ostream* out) {
  *out << testCase.row.name;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  static const char* const kOutputs[] = {"Answered", "FullDisk", "ClosedPipe", "OutOfMemory"};
  return info.param.row.name + kOutputs[static_cast<int>(info.param.output)];
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Row& row : Rows()) {
    for (const Output output : row.outputs) cases.push_back({row, output});
  }
  return cases;
}

const char* CommandName(Program program) {
  return program == Program::Solve ? "kelvora-solve" : "kelvora-estimate";
}

struct ProgramRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the command in this process. With `failAt` >= 0, that allocation of the command's
// fails; `failed` tells whether the run got that far.
ProgramRun RunInProcess(const Row& row, long failAt = -1, bool* failed = nullptr) {
  std::vector<std::string> arguments = row.options;
  arguments.emplace_back("-");
  std::istringstream in(row.input);
  std::ostringstream out;
  std::ostringstream err;
  gAllocationsBeforeFailure = failAt;
  const int exitCode = row.program == Program::Solve ? RunSolveCommand(arguments, in, out, err)
                                                     : RunEstimateCommand(arguments, in, out, err);
  const bool reached = gAllocationsBeforeFailure.exchange(-1) < 0;
  if (failed != nullptr) *failed = failAt >= 0 && reached;
  return {exitCode, out.str(), err.str()};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the real program on the row's input with its standard output on /dev/full or on a
// pipe whose reader is gone. SIGPIPE has its default action, as under a shell. Returns the
// exit code (128 + the signal for a death by signal) and standard error.
ProgramRun RunBinary(const Row& row, Output output) {
  const std::string dir = ::testing::TempDir();
  const std::string inputPath = dir + "output-table-input";
  const std::string errPath = dir + "output-table-err";
  std::ofstream(inputPath, std::ios::binary) << row.input;
  std::vector<std::string> arguments = {row.program == Program::Solve ? KELVORA_SOLVE_BINARY
                                                                      : KELVORA_ESTIMATE_BINARY};
  arguments.insert(arguments.end(), row.options.begin(), row.options.end());
  arguments.push_back(inputPath);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  int pipeEnds[2] = {-1, -1};
  if (output == Output::FullDisk) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else {
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    close(pipeEnds[0]);  // the reader went away before the first byte
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  EXPECT_EQ(spawned, 0) << argv[0] << ": " << std::strerror(spawned);
  int status = 0;
  if (spawned == 0) waitpid(child, &status, 0);
  const int exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return {exitCode, "", ReadFile(errPath)};
}

class OutputTableTest : public ::testing::TestWithParam<Case> {};

TEST_P(OutputTableTest, ExitCodeAndOutput) {
  const Row& row = GetParam().row;
  const std::string prefix = std::string(CommandName(row.program)) + ": ";
  switch (GetParam().output) {
    case Output::Answered: {
      const ProgramRun run = RunInProcess(row);
      EXPECT_EQ(run.exitCode, row.answeredExit) << run.err;
      row.expectAnswer(run.out);
      break;
    }
    case Output::FullDisk:
    case Output::ClosedPipe: {
      const ProgramRun run = RunBinary(row, GetParam().output);
      EXPECT_EQ(run.exitCode, kExitFailure) << run.err;
      EXPECT_TRUE(run.err.starts_with(prefix) || run.err.find("\n" + prefix) != std::string::npos)
          << run.err;
      if (row.program == Program::Solve) {
        const int reason = GetParam().output == Output::FullDisk ? ENOSPC : EPIPE;
        EXPECT_NE(
            run.err.find(prefix + "не удалось записать результат: " + SystemErrorText(reason)),
            std::string::npos)
            << run.err;
      }
      break;
    }
    case Output::OutOfMemory: {
      long failures = 0;
      for (long k = 0;; ++k) {
        bool failed = false;
        const ProgramRun run = RunInProcess(row, k, &failed);
        if (!failed) {
          // Past the last allocation: the plain run.
          EXPECT_EQ(run.exitCode, row.answeredExit) << run.err;
          break;
        }
        ++failures;
        if (run.exitCode == row.answeredExit) {
          // A failure where it is harmless: the whole answer all the same.
          row.expectAnswer(run.out);
        } else {
          ASSERT_EQ(run.exitCode, kExitFailure) << "allocation " << k << ": " << run.err;
          // The message itself may find no memory in a string stream.
          if (!run.err.empty()) {
            EXPECT_NE(run.err.find(prefix), std::string::npos) << run.err;
          }
          if (row.program == Program::Solve && !run.err.empty()) {
            // Only a write that failed part-way leaves part of the answer.
            if (run.err.find("не удалось записать результат") == std::string::npos) {
              EXPECT_EQ(run.out, "") << "allocation " << k;
            }
            EXPECT_TRUE(run.err.find("не хватило памяти") != std::string::npos ||
                        run.err.find("не удалось записать результат") != std::string::npos)
                << "allocation " << k << ": " << run.err;
          }
        }
        if (::testing::Test::HasFailure()) break;
      }
      EXPECT_GT(failures, 0);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndForm, OutputTableTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace kelvora
