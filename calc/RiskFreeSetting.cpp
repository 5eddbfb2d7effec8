/*
 * Answers the tangency and target-risk questions on the risky securities alone and then puts the
 * riskless securities back. SettleRiskFree runs first: it splits the securities, fixes the rate
 * and records any refusal in `settled`, which both answer functions return as is when Ready fails.
 * The unconstrained answer works on the closed-form basis and the constrained one on a given
 * efficient branch. Each refusal passes through Expanded untouched; each solution gets all N
 * weights and its riskless share.
 */
#include "calc/RiskFreeSetting.h"

#include "calc/CapitalMarketLine.h"
#include "calc/FrontierBasis.h"
#include "calc/Tangency.h"
#include "calc/TargetRisk.h"

namespace kelvora {

namespace {

// The answer on the risky securities, with every weight of the problem.
RiskFreePortfolio Expanded(const RiskFreeSetting& setting, RiskFreePortfolio risky,
                           Extended risklessShare) {
  // A refusal keeps its empty weights, its status and its limit as they came.
  if (risky.status != RiskFreeStatus::Solved) return risky;
  risky.weights = ExpandWeights(setting.split, risky.weights, risklessShare);
  risky.riskless = risklessShare;
  return risky;
}

// Called only when a riskless security is present, so SettleRiskFree has already set the rate that
// is dereferenced here.
RiskFreePortfolio OnLine(const RiskFreeSetting& setting, const RiskFreePortfolio& tangency,
                         Extended risk) {
  const LineMix mix = OnCapitalMarketLine(tangency, *setting.rate, risk);
  return Expanded(setting, mix.risky, mix.riskless);
}

// Used when no risky portfolio beats the rate: every risky weight is zero, the return is the rate,
// the risk stays 0, and the whole weight of 1 is shared among the riskless securities.
RiskFreePortfolio AllRiskless(const RiskFreeSetting& setting) {
  RiskFreePortfolio cash;
  cash.status = RiskFreeStatus::Solved;
  cash.weights.assign(setting.split.risky.size(), 0.0L);
  cash.ret = *setting.rate;
  return Expanded(setting, std::move(cash), 1.0L);
}

RiskFreePortfolio Refusal(RiskFreeStatus status, Extended limit) {
  RiskFreePortfolio refusal;
  refusal.status = status;
  refusal.limit = limit;
  return refusal;
}

// Settled, and a rate where the question needs one.
bool Ready(const RiskFreeSetting& setting, RiskFreeQuestion question) {
  // A conflict refuses every question. NoRate refuses only the tangency question, because the
  // target risk needs no rate, and having no rate means there is no riskless security either.
  if (setting.settled.status == RiskFreeStatus::RisklessRateConflict) return false;
  return setting.rate.has_value() || question == RiskFreeQuestion::TargetRisk;
}

}  // namespace

RiskFreeSetting SettleRiskFree(std::uint32_t n, const std::vector<Extended>& returns,
                               const std::vector<Extended>& cov, std::optional<Extended> rate) {
  RiskFreeSetting setting;
  setting.split = SplitRiskless(n, cov);
  setting.riskyReturns = RiskyReturns(setting.split, returns);
  setting.riskyCov = RiskyCovariance(setting.split, cov);
  setting.rate = rate;
  setting.settled.status = RiskFreeStatus::Solved;
  // The first riskless security fixes the rate when none was given, and each later one must return
  // exactly that rate. E.g. with no rate and riskless returns 0.03 then 0.04, the rate becomes
  // 0.03 and the second security is the conflict, with limit 0.03 and ret 0.04.
  for (const std::uint32_t i : setting.split.riskless) {
    if (!setting.rate) setting.rate = returns[i];
    if (returns[i] != *setting.rate) {
      setting.settled.status = RiskFreeStatus::RisklessRateConflict;
      setting.settled.conflict = i;
      setting.settled.limit = *setting.rate;
      setting.settled.ret = returns[i];
      return setting;
    }
  }
  // This is reached without a rate only when there is no riskless security at all.
  if (!setting.rate) setting.settled.status = RiskFreeStatus::NoRate;
  return setting;
}

RiskFreePortfolio AnswerUnconstrained(const RiskFreeSetting& setting, RiskFreeQuestion question,
                                      Extended risk, const std::atomic<bool>& stop) {
  if (!Ready(setting, question)) return setting.settled;
  if (setting.split.risky.empty()) return Refusal(RiskFreeStatus::NoFrontier, 0.0L);
  const auto n = static_cast<std::uint32_t>(setting.split.risky.size());
  const FrontierBasis basis = SolveFrontierBasis(n, setting.riskyReturns, setting.riskyCov, stop);
  // Only a stop is checked here; the basis goes on as it is, and TangencyOfBasis refuses a basis
  // that does not exist.
  if (basis.status == ClosedFormStatus::Stopped) return Refusal(RiskFreeStatus::Stopped, 0.0L);
  if (question == RiskFreeQuestion::Tangency) {
    return Expanded(setting, TangencyOfBasis(basis, *setting.rate), 0.0L);
  }
  if (!setting.HasRiskless()) return Expanded(setting, TargetRiskOfBasis(basis, risk), 0.0L);
  // With riskless securities the least attainable risk is 0 (everything held riskless), so only a
  // negative or NaN risk is refused, naming 0.
  if (!(risk >= 0.0L)) return Refusal(RiskFreeStatus::RiskBelowMinimum, 0.0L);
  const RiskFreePortfolio tangency = TangencyOfBasis(basis, *setting.rate);
  if (tangency.status != RiskFreeStatus::Solved) return tangency;
  return OnLine(setting, tangency, risk);
}

RiskFreePortfolio AnswerOnBranch(const RiskFreeSetting& setting, const EfficientBranch& branch,
                                 RiskFreeQuestion question, Extended risk,
                                 const std::atomic<bool>& stop) {
  if (!Ready(setting, question)) return setting.settled;
  if (question == RiskFreeQuestion::Tangency) {
    return Expanded(setting, TangencyOnBranch(branch, *setting.rate, stop), 0.0L);
  }
  if (!setting.HasRiskless()) {
    return Expanded(setting, TargetRiskOnBranch(branch, risk, stop), 0.0L);
  }
  if (!(risk >= 0.0L)) return Refusal(RiskFreeStatus::RiskBelowMinimum, 0.0L);
  const RiskFreePortfolio tangency = TangencyOnBranch(branch, *setting.rate, stop);
  // E.g. a rate of 0.05 with a highest attainable return of 0.04: everything is held riskless,
  // with return 0.05 and risk 0.
  if (tangency.status == RiskFreeStatus::RateNotBelowMaximumReturn) return AllRiskless(setting);
  // Other refusals pass on unchanged, including a stop inside TangencyOnBranch, whose result keeps
  // the default Stopped status.
  if (tangency.status != RiskFreeStatus::Solved) return tangency;
  // Up to the tangency risk the line's riskless share stays at or above zero. Beyond that risk the
  // answer lies on the branch itself and has no riskless part.
  if (risk <= tangency.risk) return OnLine(setting, tangency, risk);
  return Expanded(setting, TargetRiskOnBranch(branch, risk, stop), 0.0L);
}

}  // namespace kelvora
