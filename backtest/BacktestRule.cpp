/*
 * Maps each rule to its name and back; BacktestRuleOfName searches kAllBacktestRules through
 * BacktestRuleName, so the two always agree.
 */
#include "backtest/BacktestRule.h"

namespace kelvora {

std::string_view BacktestRuleName(BacktestRule rule) {
  switch (rule) {
    case BacktestRule::Target:
      return "target";
    case BacktestRule::LongOnly:
      return "long-only";
    case BacktestRule::MinVariance:
      return "min-variance";
    case BacktestRule::MinVarianceLongOnly:
      return "min-variance-long-only";
    case BacktestRule::Equal:
      return "equal";
    case BacktestRule::MaxSharpe:
      return "max-sharpe";
  }
  return "";
}

std::optional<BacktestRule> BacktestRuleOfName(std::string_view name) {
  for (const BacktestRule rule : kAllBacktestRules) {
    if (BacktestRuleName(rule) == name) return rule;
  }
  return std::nullopt;
}

bool RuleNeedsTarget(BacktestRule rule) {
  // Only the two rules that solve at the target return need one.
  return rule == BacktestRule::Target || rule == BacktestRule::LongOnly;
}

}  // namespace kelvora
