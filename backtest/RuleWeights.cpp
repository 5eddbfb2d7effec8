/*
 * Decides every requested rule for one window with the fewest solves: one closed-form solve serves
 * target, min-variance and max-sharpe, and one long-only frontier serves both long-only rules.
 * Each solve runs only when a rule that needs it is asked for. DecideRules then hands out the
 * shared answers in the caller's order, and computes equal weights directly. The solvers see the
 * same `stop` flag and report Stopped through their statuses.
 */
#include "backtest/RuleWeights.h"

#include <algorithm>
#include <cmath>

#include "calc/ClosedForm.h"
#include "calc/FrontierBasis.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/Tangency.h"

namespace kelvora {

namespace {

bool Wants(std::span<const BacktestRule> rules, BacktestRule rule) {
  return std::find(rules.begin(), rules.end(), rule) != rules.end();
}

RuleDecision Decided(std::vector<Extended> weights) {
  return {DecisionStatus::Solved, std::move(weights)};
}

RuleDecision Refused(DecisionStatus status) {
  return {status, {}};
}

// The unconstrained rules from one elimination: the target's answer, and the basis its
// vectors leave for the minimum-variance and tangency portfolios.
struct UnconstrainedAnswers {
  RuleDecision target;
  RuleDecision minVariance;
  RuleDecision maxSharpe;
};

DecisionStatus ClosedFormRefusal(ClosedFormStatus status) {
  // A Stopped closed-form solve keeps its status; every other failure means the window has no
  // answer.
  return status == ClosedFormStatus::Stopped ? DecisionStatus::Stopped : DecisionStatus::Unsolvable;
}

UnconstrainedAnswers SolveUnconstrained(const WindowEstimate& estimate, Extended target,
                                        Extended riskFree, const std::atomic<bool>& stop) {
  const std::uint32_t n = estimate.count;
  // Copies the flat row-major covariance into the solver's row storage.
  ClosedFormBuffers buffers(n);
  const ClosedFormStorage storage = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    storage.returns[i] = estimate.returns[i];
    for (std::uint32_t j = 0; j < n; ++j) {
      storage.cov[i][j] = estimate.covariance[static_cast<std::size_t>(i) * n + j];
    }
  }
  const ClosedFormResult result = SolveClosedForm(storage, target, stop);
  UnconstrainedAnswers answers;
  // A negative variance says V is not positive definite: no answer to hold.
  const bool answered = result.HasWeights() && result.status != ClosedFormStatus::NegativeVariance;
  answers.target = answered ? Decided(result.weights) : Refused(ClosedFormRefusal(result.status));

  // The basis comes from the same solve, so min-variance and max-sharpe are still decided when the
  // target's answer was refused.
  const FrontierBasis basis = BasisOfSolve(result, storage);
  if (!basis.Exists()) {
    const DecisionStatus status = ClosedFormRefusal(basis.status);
    answers.minVariance = Refused(status);
    answers.maxSharpe = Refused(status);
    return answers;
  }
  std::vector<Extended> weights(n);
  // The minimum-variance weights come straight from the basis, with no second solve.
  for (std::uint32_t i = 0; i < n; ++i) weights[i] = basis.invOnes[i] / basis.sums.A;
  answers.minVariance = Decided(std::move(weights));
  RiskFreePortfolio tangency = TangencyOfBasis(basis, riskFree);
  if (tangency.status == RiskFreeStatus::Solved) {
    answers.maxSharpe = Decided(std::move(tangency.weights));
  } else {
    // Only a rate not below the minimum-variance return gets its own status; every other tangency
    // failure is unsolvable.
    answers.maxSharpe = Refused(tangency.status == RiskFreeStatus::RateNotBelowMinimumVariance
                                    ? DecisionStatus::RateOutOfReach
                                    : DecisionStatus::Unsolvable);
  }
  return answers;
}

struct LongOnlyAnswers {
  RuleDecision target;
  RuleDecision minVariance;
};

DecisionStatus LongOnlyRefusal(LongOnlyStatus status) {
  switch (status) {
    case LongOnlyStatus::Stopped:
      return DecisionStatus::Stopped;
    case LongOnlyStatus::TargetOutOfRange:
      return DecisionStatus::TargetOutOfReach;
    default:
      return DecisionStatus::Unsolvable;
  }
}

LongOnlyAnswers SolveLongOnlyRules(const WindowEstimate& estimate, Extended target,
                                   bool wantsTarget, const std::atomic<bool>& stop) {
  LongOnlySolver solver(estimate.count, estimate.returns, estimate.covariance);
  const LongOnlyFrontier& frontier = solver.Solve(stop);
  LongOnlyAnswers answers;
  if (frontier.status != LongOnlyStatus::Solved) {
    // A failed frontier refuses both long-only rules with the same status.
    answers.target = answers.minVariance = Refused(LongOnlyRefusal(frontier.status));
    return answers;
  }
  // The efficient branch ends at the minimum-variance corner (lambda 0).
  answers.minVariance = Decided(frontier.efficient.back().weights);
  if (wantsTarget) {
    // Solves at the target only when long-only was asked for; otherwise the target answer keeps
    // its default and is never read.
    LongOnlyPortfolio portfolio = solver.PortfolioAt(target);
    answers.target = portfolio.status == LongOnlyStatus::Solved
                         ? Decided(std::move(portfolio.weights))
                         : Refused(LongOnlyRefusal(portfolio.status));
  }
  return answers;
}

}  // namespace

std::vector<RuleDecision> DecideRules(std::span<const BacktestRule> rules,
                                      const WindowEstimate& estimate, Extended target,
                                      Extended riskFree, const std::atomic<bool>& stop) {
  // The two answer sets stay default-constructed when their solver is skipped; the switch below
  // reads only the answers of rules that were asked for.
  UnconstrainedAnswers unconstrained;
  if (Wants(rules, BacktestRule::Target) || Wants(rules, BacktestRule::MinVariance) ||
      Wants(rules, BacktestRule::MaxSharpe)) {
    // Without a target the first return is one the solve always accepts; its answer is unused.
    const Extended solveTarget =
        Wants(rules, BacktestRule::Target) ? target : estimate.returns.front();
    unconstrained = SolveUnconstrained(estimate, solveTarget, riskFree, stop);
  }
  LongOnlyAnswers longOnly;
  if (Wants(rules, BacktestRule::LongOnly) || Wants(rules, BacktestRule::MinVarianceLongOnly)) {
    longOnly = SolveLongOnlyRules(estimate, target, Wants(rules, BacktestRule::LongOnly), stop);
  }
  std::vector<RuleDecision> decisions;
  decisions.reserve(rules.size());
  for (const BacktestRule rule : rules) {
    switch (rule) {
      case BacktestRule::Target:
        decisions.push_back(unconstrained.target);
        break;
      case BacktestRule::LongOnly:
        decisions.push_back(longOnly.target);
        break;
      case BacktestRule::MinVariance:
        decisions.push_back(unconstrained.minVariance);
        break;
      case BacktestRule::MinVarianceLongOnly:
        decisions.push_back(longOnly.minVariance);
        break;
      case BacktestRule::Equal:
        // 1/N each, with no solve: N = 4 gives 0.25 per security.
        decisions.push_back(Decided(std::vector<Extended>(estimate.count, 1.0L / estimate.count)));
        break;
      case BacktestRule::MaxSharpe:
        decisions.push_back(unconstrained.maxSharpe);
        break;
    }
  }
  return decisions;
}

// Reads `count` weights, so `weights` must have at least N entries; the double loop gives the sum
// over i of w_i (V w)_i.
Extended WindowVariance(const WindowEstimate& estimate, std::span<const Extended> weights) {
  const std::size_t n = estimate.count;
  Extended variance = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    Extended row = 0.0L;
    for (std::size_t j = 0; j < n; ++j) row += estimate.covariance[i * n + j] * weights[j];
    variance += weights[i] * row;
  }
  return variance;
}

}  // namespace kelvora
