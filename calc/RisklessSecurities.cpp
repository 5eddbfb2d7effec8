/*
 * Finds the securities whose row and column of V are exactly zero. It then extracts the risky
 * securities' returns and sub-matrix for the solvers, and spreads a solved answer back over all N
 * positions.
 */
#include "calc/RisklessSecurities.h"

namespace kelvora {

RisklessSplit SplitRiskless(std::uint32_t n, std::span<const Extended> cov) {
  RisklessSplit split;
  for (std::uint32_t i = 0; i < n; ++i) {
    bool zero = true;
    for (std::uint32_t j = 0; j < n && zero; ++j) {
      // Both row i and column i must be exactly zero, so a V that is zero on only one side keeps
      // the security risky. The scan stops at the first nonzero cell.
      zero = cov[static_cast<std::size_t>(i) * n + j] == 0.0L &&
             cov[static_cast<std::size_t>(j) * n + i] == 0.0L;
    }
    (zero ? split.riskless : split.risky).push_back(i);
  }
  return split;
}

std::vector<Extended> RiskyReturns(const RisklessSplit& split, std::span<const Extended> returns) {
  std::vector<Extended> risky;
  risky.reserve(split.risky.size());
  for (const std::uint32_t i : split.risky) risky.push_back(returns[i]);
  return risky;
}

std::vector<Extended> RiskyCovariance(const RisklessSplit& split, std::span<const Extended> cov) {
  // N is rebuilt from the split, which holds every security exactly once.
  const std::size_t n = split.risky.size() + split.riskless.size();
  std::vector<Extended> risky;
  risky.reserve(split.risky.size() * split.risky.size());
  for (const std::uint32_t i : split.risky) {
    for (const std::uint32_t j : split.risky) risky.push_back(cov[i * n + j]);
  }
  return risky;
}

std::vector<Extended> ExpandWeights(const RisklessSplit& split,
                                    std::span<const Extended> riskyWeights,
                                    Extended risklessWeight) {
  std::vector<Extended> weights(split.risky.size() + split.riskless.size(), 0.0L);
  for (std::size_t k = 0; k < split.risky.size(); ++k) weights[split.risky[k]] = riskyWeights[k];
  // E.g. a weight of 1 over two riskless securities gives 0.5 each. With no riskless securities
  // the loop below assigns nothing, so this quotient is never stored.
  const auto share = risklessWeight / static_cast<Extended>(split.riskless.size());
  for (const std::uint32_t i : split.riskless) weights[i] = share;
  return weights;
}

}  // namespace kelvora
