#pragma once

// The rules a backtest replays: how each chooses its weights from the estimates of one window.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvora {

enum class BacktestRule : std::uint8_t {
  Target,               // least variance at the target return, short sales allowed
  LongOnly,             // least variance at the target return, no short sales
  MinVariance,          // least variance, short sales allowed
  MinVarianceLongOnly,  // least variance, no short sales
  Equal,                // 1/N each, the benchmark
  MaxSharpe,            // the tangency portfolio for the risk-free rate, short sales allowed
};

inline constexpr BacktestRule kAllBacktestRules[] = {
    BacktestRule::Target,      BacktestRule::LongOnly,
    BacktestRule::MinVariance, BacktestRule::MinVarianceLongOnly,
    BacktestRule::Equal,       BacktestRule::MaxSharpe};

// The rule's name on the command line and in the outputs' field names: "target",
// "long-only", "min-variance", "min-variance-long-only", "equal", "max-sharpe".
std::string_view BacktestRuleName(BacktestRule rule);

// The rule of a name as BacktestRuleName writes it; nothing for any other text.
std::optional<BacktestRule> BacktestRuleOfName(std::string_view name);

// Whether the rule needs a target return.
bool RuleNeedsTarget(BacktestRule rule);

}  // namespace kelvora
