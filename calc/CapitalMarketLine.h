#pragma once

// The capital market line E = r + SR sigma: a riskless asset at rate r lent or borrowed beside
// the tangency portfolio. With a riskless security among those held, the portfolio of the
// highest return within a risk S lies on it: a share S / sigma_T of the tangency portfolio and
// the rest in the riskless asset.

#include "calc/RiskFreePortfolio.h"

namespace kelvora {

struct LineMix {
  // The risky securities' weights (the tangency weights scaled) and the riskless asset's.
  RiskFreePortfolio risky;
  Extended riskless = 0.0L;
};

// Expects: a solved tangency portfolio for `rate` with positive risk, and risk S >= 0. Returns
// the line's portfolio of risk S: ret = r + (E_T - r) S / sigma_T.
LineMix OnCapitalMarketLine(const RiskFreePortfolio& tangency, Extended rate, Extended risk);

}  // namespace kelvora
