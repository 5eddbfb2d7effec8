#pragma once

// Each rule's weights from the estimates of one window: every rule that shares a solver
// shares its one solve (one elimination for target, min-variance and max-sharpe; one long-only
// frontier for long-only and min-variance-long-only).

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "backtest/BacktestRule.h"
#include "platform/Extended.h"

namespace kelvora {

enum class DecisionStatus : std::uint8_t {
  Solved,
  Stopped,
  TargetOutOfReach,  // long-only: the target lies outside [min mu, max mu] of the window
  RateOutOfReach,    // max-sharpe: the rate is not below the minimum-variance return
  Unsolvable,        // the window's matrix gives no answer (singular, not positive definite)
};

struct RuleDecision {
  DecisionStatus status = DecisionStatus::Stopped;
  // N weights summing to one when Solved; empty otherwise.
  std::vector<Extended> weights;
};

// Annualised estimates of one window: N returns and the N x N covariance, row-major.
struct WindowEstimate {
  std::uint32_t count = 0;
  std::vector<Extended> returns;
  std::vector<Extended> covariance;
};

// Expects: the rules to decide (each once), a finite estimate, the target when a rule needs
// it, `stop` only going false -> true. Returns one decision per rule, in the order given; a
// solver that sees `stop` set leaves Stopped.
std::vector<RuleDecision> DecideRules(std::span<const BacktestRule> rules,
                                      const WindowEstimate& estimate, Extended target,
                                      Extended riskFree, const std::atomic<bool>& stop);

// w'V w for weights of an estimate.
Extended WindowVariance(const WindowEstimate& estimate, std::span<const Extended> weights);

}  // namespace kelvora
