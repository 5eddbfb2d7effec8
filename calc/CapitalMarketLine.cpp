/*
 * Scales a solved tangency portfolio so its risk is S and puts the remaining share in the riskless
 * asset.
 */
#include "calc/CapitalMarketLine.h"

namespace kelvora {

LineMix OnCapitalMarketLine(const RiskFreePortfolio& tangency, Extended rate, Extended risk) {
  LineMix mix;
  // Example: S 0.1 and sigma_T 0.2 give share 0.5, riskless 0.5; S above sigma_T makes riskless
  // negative, a borrowing.
  const Extended share = risk / tangency.risk;
  mix.risky.status = RiskFreeStatus::Solved;
  mix.risky.weights.reserve(tangency.weights.size());
  for (const Extended w : tangency.weights) mix.risky.weights.push_back(share * w);
  mix.risky.ret = rate + share * (tangency.ret - rate);
  mix.risky.risk = risk;
  mix.riskless = 1.0L - share;
  return mix;
}

}  // namespace kelvora
