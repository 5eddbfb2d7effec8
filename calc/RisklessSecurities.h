#pragma once

// Securities typed with zero variance and zero covariances: riskless assets (cash). The closed
// form stops on their zero pivot and the long-only walk has no Cholesky factor for them, so
// the risk-free answers set them aside, solve the risky securities alone and put them back.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

struct RisklessSplit {
  // Both 0-based, in order; together every security once.
  std::vector<std::uint32_t> riskless;
  std::vector<std::uint32_t> risky;
};

// Expects: V of n securities, row-major. Returns which rows and columns are exactly zero.
RisklessSplit SplitRiskless(std::uint32_t n, std::span<const Extended> cov);

// The returns and V (row-major) of the risky securities alone.
std::vector<Extended> RiskyReturns(const RisklessSplit& split, std::span<const Extended> returns);
std::vector<Extended> RiskyCovariance(const RisklessSplit& split, std::span<const Extended> cov);

// All N weights: the risky ones where they belong, `risklessWeight` split evenly among the
// riskless securities (none when there are none).
std::vector<Extended> ExpandWeights(const RisklessSplit& split,
                                    std::span<const Extended> riskyWeights,
                                    Extended risklessWeight);

}  // namespace kelvora
