// kelvora-solve's --method: the elimination keeps every bit of its answer, the factorisation
// answers a large problem to the same accuracy, and where the factorisation cannot serve the
// command says so and answers by the elimination.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "calc/ClosedForm.h"
#include "cli/ClosedFormFileLoad.h"
#include "cli/ResultOutput.h"
#include "cli/SolveCommand.h"
#include "cli/SolveOptions.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using testing::CommandRun;

constexpr const char* kFallback = "решено исключением";

// n securities, V(i, j) = 0.01 * 0.5^|i - j| + 0.02 [i = j] (positive definite, condition
// about 10), returns 0.05 + 0.001 k, target 0.1; `correlated` puts 1.5 at (2, 3) and (3, 2),
// which no covariance matrix holds (not positive definite).
std::string Problem(int n, bool correlated = false) {
  std::ostringstream text;
  text.precision(17);
  text << n << "\n0.1\n";
  for (int k = 1; k <= n; ++k) text << 0.05 + 0.001 * k << ' ';
  text << '\n';
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double v = 0.01 * std::pow(0.5, std::abs(i - j)) + (i == j ? 0.02 : 0.0);
      if (correlated && i + j == 3 && (i == 1 || i == 2)) v = 1.5;
      text << v << ' ';
    }
    text << '\n';
  }
  return text.str();
}

CommandRun Solve(const std::string& problem, std::vector<std::string> options) {
  options.insert(options.end(), {"--separator", ".", "--output", "tsv", "-"});
  return testing::RunCommandOn(RunSolveCommand, options, problem);
}

// The elimination's answer, printed as the command prints it.
std::string EliminationAnswer(const std::string& problem) {
  std::istringstream in(problem);
  const ClosedFormFile file = LoadClosedFormFile(in, '.');
  const std::atomic<bool> stop{false};
  const ClosedFormResult result = SolveClosedForm(file.buffers->Storage(), 0.1L, stop);
  return ResultOutputText(result, {}, ResultOutputFormat::Tsv, '.');
}

// The raw values of a tsv answer: the weights, then the risk; with `contributions`, each
// security's marginal risk, contribution and share after its weight.
std::vector<long double> RawValues(const std::string& tsv, bool contributions = false) {
  std::istringstream lines(tsv);
  std::string line;
  std::getline(lines, line);  // the header
  std::vector<long double> values;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string security, name, raw, text;
    std::getline(fields, security, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, raw, '\t');
    values.push_back(std::strtold(raw.c_str(), nullptr));
    std::getline(fields, text, '\t');
    while (contributions && std::getline(fields, raw, '\t')) {
      values.push_back(std::strtold(raw.c_str(), nullptr));
    }
  }
  return values;
}

TEST(SolveMethodTest, OptionNamesTheMethodOrIsRefused) {
  EXPECT_EQ(ParseSolveOptions({"--method", "fast", "f"}).method, SolveMethod::Fast);
  EXPECT_EQ(ParseSolveOptions({"--method=design", "f"}).method, SolveMethod::Design);
  EXPECT_EQ(ParseSolveOptions({"f"}).method, SolveMethod::Automatic);
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } refused[] = {
      {{"--method", "quick", "f"}, "--method \"quick\": ожидалось design или fast"},
      {{"f", "--method"}, "--method: не указано design или fast"},
  };
  for (const auto& c : refused) {
    const CommandRun run = testing::RunCommandOn(RunSolveCommand, c.arguments, "");
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// The window's range by default, and any size asked for, keeps the elimination's every bit.
TEST(SolveMethodTest, TheEliminationKeepsEveryBit) {
  const struct {
    int n;
    std::vector<std::string> options;
  } cases[] = {{100, {}}, {150, {"--method", "design"}}};
  for (const auto& c : cases) {
    const std::string problem = Problem(c.n);
    const CommandRun run = Solve(problem, c.options);
    EXPECT_EQ(run.exitCode, 0) << c.n;
    // 21 significant digits read back as the very same extended values.
    EXPECT_EQ(RawValues(run.out), RawValues(EliminationAnswer(problem))) << c.n;
    EXPECT_EQ(run.err, "") << c.n;
  }
}

// Above the window's range by default, and at any size asked for, the factorisation answers:
// to the last bits of the elimination's answer on a well-conditioned matrix.
TEST(SolveMethodTest, TheFactorisationAgreesWithTheElimination) {
  const struct {
    int n;
    std::vector<std::string> options;
  } cases[] = {{150, {}}, {3, {"--method", "fast"}}, {100, {"--method", "fast"}}};
  for (const auto& c : cases) {
    const std::string problem = Problem(c.n);
    const CommandRun run = Solve(problem, c.options);
    ASSERT_EQ(run.exitCode, 0) << c.n;
    EXPECT_EQ(run.err, "") << c.n;
    // The weights, the risk and the risk contributions (kept from V the factorisation left
    // whole) against the elimination's.
    const std::vector<long double> fast = RawValues(run.out, true);
    const std::vector<long double> design =
        RawValues(Solve(problem, {"--method", "design"}).out, true);
    ASSERT_EQ(fast.size(), design.size());
    long double sum = 0.0L;
    for (std::size_t k = 0; k < fast.size(); ++k) {
      EXPECT_NEAR(static_cast<double>(fast[k]), static_cast<double>(design[k]),
                  1e-15 * std::fabs(static_cast<double>(design[k])) + 1e-17)
          << "n " << c.n << ", value " << k + 1;
    }
    const std::vector<long double> weights = RawValues(run.out);
    for (std::size_t k = 0; k + 1 < weights.size(); ++k) sum += weights[k];
    EXPECT_NEAR(static_cast<double>(sum), 1.0, 1e-17) << c.n;
  }
}

// A matrix the factorisation refuses is answered (or refused) by the elimination, as with
// --method design, and standard error says why: only where the factorisation was tried.
TEST(SolveMethodTest, AFallbackIsSaidWhereTheFactorisationWasTried) {
  const struct {
    int n;
    std::vector<std::string> options;
    bool said;
  } cases[] = {{101, {}, true},
               {100, {}, false},
               {3, {"--method", "fast"}, true},
               {101, {"--method", "design"}, false}};
  for (const auto& c : cases) {
    const std::string problem = Problem(c.n, true);
    const CommandRun run = Solve(problem, c.options);
    const CommandRun design = Solve(problem, {"--method", "design"});
    EXPECT_EQ(run.exitCode, design.exitCode) << c.n;
    EXPECT_EQ(run.out, design.out) << c.n;
    EXPECT_EQ(run.err.find(kFallback) != std::string::npos, c.said) << c.n << ": " << run.err;
  }
}

}  // namespace
}  // namespace kelvora
