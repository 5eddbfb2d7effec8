#pragma once

// The words for the risk-free answers, the command's and the analysis window's: why there is
// none, the riskless securities found, and what the answer is. Numbers as the window shows
// them, with the given separator.

#include <string>
#include <vector>

#include "calc/RiskFreePortfolio.h"
#include "calc/RiskFreeSetting.h"

namespace kelvora {

// Why a refused answer has none (any status but Solved and Stopped); `asked` is the rate or the
// risk given, `constrained` whether the frontier had bounds.
std::string RiskFreeRefusalText(const RiskFreePortfolio& refused, RiskFreeQuestion question,
                                Extended asked, bool constrained, char separator);

// «бумаги 2, 5 без риска: …» when the problem has riskless securities, else empty.
std::string RisklessSecuritiesText(const RiskFreeSetting& setting, char separator);

// Why riskless securities and weight limits are not answered together, naming the securities.
std::string RisklessWithLimitsText(const RiskFreeSetting& setting);

// What the answer is: its return, risk, Sharpe ratio (when there is a rate) and riskless share.
std::string RiskFreeReportText(const RiskFreePortfolio& answer, RiskFreeQuestion question,
                               const RiskFreeSetting& setting, char separator);

}  // namespace kelvora
