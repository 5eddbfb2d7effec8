/*
 * Answers the tangency and target-risk questions with a riskless rate. RunRiskFree reads the
 * matrix and rate, settles them into a RiskFreeSetting, then finds the answer on the constrained
 * branch, on the long-only frontier's branch, or without limits. A refused answer goes to Refuse
 * for its message and exit code. A solved one puts its notes and report on err, and its weights,
 * in the asked format, on out, with WithSharpe appending the ratio. The other modes use
 * PlainAnswerRate and WithPlainSharpe to add the same Sharpe output to their answers.
 */
#include "cli/RiskFreeMode.h"

#include <atomic>
#include <cmath>
#include <optional>

#include "calc/ConstrainedBranch.h"
#include "calc/LongOnlyBranch.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"
#include "calc/ResultFormat.h"
#include "calc/RiskFreeSetting.h"
#include "calc/RiskFreeText.h"
#include "cli/ConstrainedMode.h"
#include "cli/SolveCommand.h"
#include "cli/SolveContributions.h"
#include "problem/ProblemValues.h"

namespace kelvora {

namespace {

constexpr const char* kCommandName = "kelvora-solve";

// A ratio that is not finite gets a null value and an empty text, so the JSON never holds a bare
// nan or inf.
std::string SharpeJson(Extended sharpe, char separator) {
  if (!std::isfinite(sharpe)) return "{\"value\": null, \"text\": \"\"}";
  return "{\"value\": " + RawNumberText(sharpe) + ", \"text\": \"" +
         ResultNumberText(sharpe, separator) + "\"}";
}

// Carries the asked question and its one number, so Refuse can word the refusal.
struct Asked {
  RiskFreeQuestion question;
  // The rate for the tangency, the risk for the target risk.
  Extended value;
};

// NoRate and RisklessRateConflict are faults of the input and give kExitBadInput. Every other
// refusal means there is no answer and gives kExitNoSolution.
int Refuse(const RiskFreePortfolio& refused, const Asked& asked, bool constrained, char separator,
           std::ostream& err) {
  err << kCommandName << ": "
      << RiskFreeRefusalText(refused, asked.question, asked.value, constrained, separator) << '\n';
  const bool badInput = refused.status == RiskFreeStatus::NoRate ||
                        refused.status == RiskFreeStatus::RisklessRateConflict;
  return badInput ? kExitBadInput : kExitNoSolution;
}

}  // namespace

std::string WithSharpe(std::string output, ResultOutputFormat format, Extended sharpe,
                       char separator) {
  switch (format) {
    case ResultOutputFormat::Text:
      // Text prints no line at all without a finite ratio.
      if (std::isfinite(sharpe)) output += "sharpe\t" + ResultNumberText(sharpe, separator) + '\n';
      break;
    case ResultOutputFormat::Tsv:
      // Tsv always adds the line. The empty second field lines it up with the risk line's empty
      // name. Without a ratio it prints "nan" and an empty text.
      output += "sharpe\t\t" + (std::isfinite(sharpe) ? RawNumberText(sharpe) : "nan") + '\t' +
                (std::isfinite(sharpe) ? ResultNumberText(sharpe, separator) : "") + '\n';
      break;
    case ResultOutputFormat::Json: {
      // The object ends "\n}\n": the Sharpe ratio goes in as its last member.
      const std::size_t end = output.rfind("\n}");
      output.insert(end, ",\n  \"sharpe\": " + SharpeJson(sharpe, separator));
      break;
    }
  }
  return output;
}

std::optional<Extended> PlainAnswerRate(const TSolveOptions& options, const std::string& fileRate,
                                        char separator) {
  // --risk-free takes precedence. Otherwise a Problem that holds only the file's rate text is
  // read, so the rate is parsed as in a full problem.
  if (options.riskFree) return options.riskFree;
  Problem rated;
  rated.riskFree = fileRate;
  return ReadRiskFreeRate(rated, separator);
}

std::string WithPlainSharpe(std::string output, ResultOutputFormat format, Extended ret,
                            Extended risk, std::optional<Extended> rate, char separator) {
  // Without a rate there is no ratio, and the output is returned unchanged.
  if (!rate) return output;
  return WithSharpe(std::move(output), format, SharpeRatio(ret, risk, *rate), separator);
}

int RunRiskFree(const TSolveOptions& options, const Problem& problem, char separator,
                std::ostream& out, std::ostream& err) {
  ProblemValues values = ReadMatrixValues(problem, separator);
  // Same precedence as PlainAnswerRate: the option first, then the file's rate.
  const std::optional<Extended> rate =
      options.riskFree ? options.riskFree : ReadRiskFreeRate(problem, separator);
  const auto n = static_cast<std::uint32_t>(values.count);
  const RiskFreeSetting setting = SettleRiskFree(n, values.returns, values.cov, rate);
  // The tangency is asked at the settled rate, 0 when none was settled. The target risk comes
  // straight from the option.
  const Asked asked{options.tangency ? RiskFreeQuestion::Tangency : RiskFreeQuestion::TargetRisk,
                    options.tangency ? setting.rate.value_or(0.0L) : *options.targetRisk};
  // A stop flag that stays false for the whole solve.
  const std::atomic<bool> stop{false};
  RiskFreePortfolio answer;
  if (options.constrained) {
    // The limits hold for every security, the riskless ones too: their weights are no free
    // share on the capital market line, and their zero rows leave V without a factor.
    if (setting.HasRiskless()) {
      err << kCommandName << ": " << RisklessWithLimitsText(setting) << '\n';
      return kExitNoSolution;
    }
    ConstrainedSolved solved;
    int exit = kExitSolved;
    // SolveConstrainedProblem writes its own message on failure and sets the exit code, which is
    // returned as it is.
    if (!SolveConstrainedProblem(problem, separator, false, solved, err, exit)) return exit;
    const EfficientBranch branch =
        ConstrainedEfficientBranch(solved.solver->Frontier(), n, setting.riskyCov);
    answer = AnswerOnBranch(setting, branch, asked.question, asked.value, stop);
  } else if (options.longOnly) {
    const auto risky = static_cast<std::uint32_t>(setting.split.risky.size());
    LongOnlySolver solver(risky, setting.riskyReturns, setting.riskyCov);
    const LongOnlyFrontier& frontier = solver.Solve(std::atomic<bool>{false});
    // The frontier's failure is reported only when the setting itself settled. Otherwise the run
    // goes on to AnswerOnBranch and the status check below.
    if (frontier.status != LongOnlyStatus::Solved &&
        setting.settled.status == RiskFreeStatus::Solved) {
      err << kCommandName << ": " << LongOnlyMessage(frontier) << '\n';
      return kExitNoSolution;
    }
    const EfficientBranch branch = LongOnlyEfficientBranch(frontier, risky, setting.riskyCov);
    answer = AnswerOnBranch(setting, branch, asked.question, asked.value, stop);
  } else {
    answer = AnswerUnconstrained(setting, asked.question, asked.value, stop);
  }
  if (answer.status != RiskFreeStatus::Solved) {
    return Refuse(answer, asked, options.constrained, separator, err);
  }
  const std::string note = RisklessSecuritiesText(setting, separator);
  if (!note.empty()) err << kCommandName << ": " << note << '\n';
  err << kCommandName << ": " << RiskFreeReportText(answer, asked.question, setting, separator)
      << '\n';
  // Without a rate the ratio is nan, which WithSharpe shows as absent, "nan" or null.
  const Extended sharpe =
      setting.rate ? SharpeRatio(answer.ret, answer.risk, *setting.rate) : std::nanl("");
  // The contributions of every security, the riskless ones' zero, from the whole matrix.
  const RiskContributions contributions =
      options.output == ResultOutputFormat::Text
          ? RiskContributions{}
          : ContributionsOf(answer.weights, RowMajorCovariance(values.cov, n));
  out << WithSharpe(ResultOutputText(answer.weights, answer.risk, contributions, problem.names,
                                     options.output, separator),
                    options.output, sharpe, separator)
      << std::flush;
  return kExitSolved;
}

}  // namespace kelvora
