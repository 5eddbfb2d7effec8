#pragma once

// The problem a risk-free question is asked of: the riskless securities set aside (their
// return is the rate when none is given) and the risky ones kept for the frontier.

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "calc/CornerSegments.h"
#include "calc/RiskFreePortfolio.h"
#include "calc/RisklessSecurities.h"

namespace kelvora {

struct RiskFreeSetting {
  // Solved, NoRate (no rate and no riskless security: only the target risk can be answered),
  // or RisklessRateConflict (with `conflict` and `limit`).
  RiskFreePortfolio settled;
  std::optional<Extended> rate;
  RisklessSplit split;
  std::vector<Extended> riskyReturns;
  // V of the risky securities, row-major.
  std::vector<Extended> riskyCov;

  bool HasRiskless() const { return !split.riskless.empty(); }
};

// Expects: n returns and V (row-major). Returns the setting: a rate given wins only when every
// riskless security returns exactly it; without one, their common return is the rate.
RiskFreeSetting SettleRiskFree(std::uint32_t n, const std::vector<Extended>& returns,
                               const std::vector<Extended>& cov, std::optional<Extended> rate);

enum class RiskFreeQuestion { Tangency, TargetRisk };

// Unconstrained: the question on the risky securities' closed form, every weight of the
// problem given (the riskless ones 0, or the capital market line's share when the target risk
// is asked with a riskless security at hand). Fails: as TangencyOfBasis and TargetRiskOfBasis,
// and with the setting's status.
RiskFreePortfolio AnswerUnconstrained(const RiskFreeSetting& setting, RiskFreeQuestion question,
                                      Extended risk, const std::atomic<bool>& stop);

// Constrained: the same on the efficient branch of the risky securities' constrained frontier.
// With a riskless security, the target risk lies on the capital market line up to the
// tangency portfolio's risk (the riskless share cannot go below zero) and on the branch beyond;
// where no portfolio beats the rate, all is held riskless.
RiskFreePortfolio AnswerOnBranch(const RiskFreeSetting& setting, const EfficientBranch& branch,
                                 RiskFreeQuestion question, Extended risk,
                                 const std::atomic<bool>& stop);

}  // namespace kelvora
