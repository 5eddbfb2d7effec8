/*
 * Turns the analysis data and an optional typed rate into the risk-free view. A Questions object
 * settles the riskless split once and prepares the long-only efficient branch of the risky
 * securities. It then answers each tangency, target-risk or least-risk question both unconstrained
 * and long-only. BuildRiskFreeView asks in a fixed order: the rate conflict, the riskless note,
 * the risky frontier, the tangencies, then the target's meaning. It keeps solved answers as points
 * and writes refusals into the note. CapitalMarketLine clips the line from the rate through a
 * tangency point to the chart's bounds.
 */
#include "app/analysis/RiskFreeView.h"

#include <atomic>
#include <cmath>

#include "calc/ConstrainedBranch.h"
#include "calc/ConstrainedFrontier.h"
#include "calc/FrontierBasis.h"
#include "calc/LongOnlyBranch.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/ResultFormat.h"
#include "calc/RiskFreeSetting.h"
#include "calc/RiskFreeText.h"
#include "platform/DecimalSeparator.h"

namespace kelvora {

namespace {

// Only a solved answer becomes a chart point; a refusal leaves the optional empty, and the caller
// writes that refusal into the note instead.
std::optional<LongOnlyCornerPoint> Point(const RiskFreePortfolio& answer) {
  if (answer.status != RiskFreeStatus::Solved) return std::nullopt;
  return LongOnlyCornerPoint{answer.ret, answer.risk, answer.weights};
}

// Joins sentences with a space and closes each with a period; an empty one adds nothing. Example:
// "" then "A" gives "A.", then "B" gives "A. B.".
void AddSentence(std::string& text, const std::string& sentence) {
  if (sentence.empty()) return;
  text += (text.empty() ? "" : " ") + sentence + ".";
}

// Both answers to one question, unconstrained and long-only, each with its refusal noted.
struct Answers {
  RiskFreePortfolio unconstrained;
  RiskFreePortfolio longOnly;
};

// Holds the settled setting and the long-only branch so that every question of one view shares
// them; setting_ is declared before solver_ because the solver is built from the setting's risky
// returns and covariances, and members are initialised in declaration order.
class Questions {
 public:
  Questions(const AnalysisData& data, std::optional<Extended> rate)
      : setting_(
            SettleRiskFree(static_cast<std::uint32_t>(data.count), data.returns, data.cov, rate)),
        solver_(static_cast<std::uint32_t>(setting_.split.risky.size()), setting_.riskyReturns,
                setting_.riskyCov) {
    // Without risky securities the branch stays default-built, but its count and covariance are
    // set either way.
    const auto risky = static_cast<std::uint32_t>(setting_.split.risky.size());
    if (risky > 0)
      branch_ = LongOnlyEfficientBranch(solver_.Solve(stop_), risky, setting_.riskyCov);
    branch_.count = risky;
    branch_.cov = setting_.riskyCov;
  }

  const RiskFreeSetting& Setting() const { return setting_; }

  // Each call answers the same question twice: unconstrained over the setting, long-only on the
  // prepared branch.
  Answers Ask(RiskFreeQuestion question, Extended risk) const {
    return {AnswerUnconstrained(setting_, question, risk, stop_),
            AnswerOnBranch(setting_, branch_, question, risk, stop_)};
  }

  // The tangency portfolio under the weight limits; none with riskless securities, which the
  // limits do not cover.
  std::optional<RiskFreePortfolio> ConstrainedTangency(const AnalysisData& data) const {
    // Needs the run's constrained solver and no riskless securities; the branch is then sized by
    // data.count.
    if (!data.constrainedSolver || setting_.HasRiskless()) return std::nullopt;
    const auto n = static_cast<std::uint32_t>(data.count);
    EfficientBranch branch =
        ConstrainedEfficientBranch(data.constrainedSolver->Frontier(), n, setting_.riskyCov);
    branch.count = n;
    branch.cov = setting_.riskyCov;
    return AnswerOnBranch(setting_, branch, RiskFreeQuestion::Tangency, 0.0L, stop_);
  }

  // The least risk: asked at zero, then at the minimum the refusal names (none with riskless
  // securities at hand: all is held riskless).
  RiskFreePortfolio LeastRisk(bool longOnly) const {
    const auto ask = [&](Extended risk) {
      return longOnly ? AnswerOnBranch(setting_, branch_, RiskFreeQuestion::TargetRisk, risk, stop_)
                      : AnswerUnconstrained(setting_, RiskFreeQuestion::TargetRisk, risk, stop_);
    };
    // Example: with a least risk of 0.12, the ask at zero is refused as RiskBelowMinimum with
    // limit 0.12, and the second ask at 0.12 is returned; any other first answer, solved or
    // refused, is returned as it is.
    const RiskFreePortfolio first = ask(0.0L);
    return first.status == RiskFreeStatus::RiskBelowMinimum ? ask(first.limit) : first;
  }

  std::vector<FrontierPoint> RiskyFrontier(Extended high) const {
    const auto n = static_cast<std::uint32_t>(setting_.split.risky.size());
    if (n == 0) return {};
    const FrontierBasis basis =
        SolveFrontierBasis(n, setting_.riskyReturns, setting_.riskyCov, stop_);
    const UnconstrainedFrontier frontier(basis.sums);
    // No risky securities, or no basis or frontier for them, gives no branch.
    if (!basis.Exists() || !frontier.Exists()) return {};
    // The return handed to Branch is never below the minimum-variance return; the branch has 400
    // points.
    return frontier.Branch(std::fmax(high, frontier.MinVarianceReturn()), kRiskyFrontierPoints);
  }

 private:
  static constexpr int kRiskyFrontierPoints = 400;
  RiskFreeSetting setting_;
  LongOnlySolver solver_;
  EfficientBranch branch_;
  std::atomic<bool> stop_{false};
};

// Long-only refusals are told apart only by their prefix; the refusal text itself is built the
// same way for both.
std::string Refusal(const RiskFreePortfolio& refused, RiskFreeQuestion question, Extended asked,
                    bool longOnly) {
  return (longOnly ? "Без коротких продаж: " : "") +
         RiskFreeRefusalText(refused, question, asked, false, DecimalSeparator());
}

// One sentence of return, risk and the Sharpe ratio at the given rate, in the locale's decimal
// separator.
std::string TangencyText(const RiskFreePortfolio& tangency, Extended rate, const char* what) {
  const char separator = DecimalSeparator();
  return std::string(what) + ": доходность " + ResultNumberText(tangency.ret, separator) +
         ", риск " + ResultNumberText(tangency.risk, separator) + ", коэффициент Шарпа " +
         ResultNumberText(SharpeRatio(tangency.ret, tangency.risk, rate), separator);
}

}  // namespace

RiskFreeView BuildRiskFreeView(const AnalysisData& data, std::optional<Extended> rate,
                               TargetMeaning meaning) {
  RiskFreeView view;
  // No securities gives an empty view, without a rate or a note.
  if (data.count <= 0) return view;
  const Questions questions(data, rate);
  const RiskFreeSetting& setting = questions.Setting();
  // The rate is kept even when the early return below follows.
  view.rate = setting.rate;
  // A riskless rate conflict ends the view with that refusal alone; the asked value is the typed
  // rate, or zero when none was typed.
  if (setting.settled.status == RiskFreeStatus::RisklessRateConflict) {
    AddSentence(view.note, RiskFreeRefusalText(setting.settled, RiskFreeQuestion::Tangency,
                                               rate.value_or(0.0L), false, DecimalSeparator()));
    return view;
  }
  AddSentence(view.note, RisklessSecuritiesText(setting, DecimalSeparator()));
  // With riskless securities and a run without weights, the risky branch reaches up to the highest
  // of the target and every security's return.
  if (setting.HasRiskless() && !data.run.HasWeights()) {
    Extended high = data.target;
    for (const Extended ret : data.returns) high = std::fmax(high, ret);
    view.riskyFrontier = questions.RiskyFrontier(high);
  }
  // Tangencies need a rate; without one, only the target's meaning below is worked out.
  if (view.rate) {
    const Answers tangency = questions.Ask(RiskFreeQuestion::Tangency, 0.0L);
    view.tangency = Point(tangency.unconstrained);
    view.longOnlyTangency = Point(tangency.longOnly);
    // Unconstrained comes first, then long-only, so the note reads in that order; each gets either
    // its figures or its refusal.
    for (const bool longOnly : {false, true}) {
      const RiskFreePortfolio& answer = longOnly ? tangency.longOnly : tangency.unconstrained;
      AddSentence(view.note,
                  answer.status == RiskFreeStatus::Solved
                      ? TangencyText(answer, *view.rate,
                                     longOnly ? "Касательный портфель без коротких продаж"
                                              : "Касательный портфель")
                      : Refusal(answer, RiskFreeQuestion::Tangency, *view.rate, longOnly));
    }
    // Present only under the conditions of ConstrainedTangency; its refusal carries its own
    // prefix, since Refusal knows only the long-only one.
    if (const std::optional<RiskFreePortfolio> limited = questions.ConstrainedTangency(data)) {
      view.constrainedTangency = Point(*limited);
      AddSentence(
          view.note,
          limited->status == RiskFreeStatus::Solved
              ? TangencyText(*limited, *view.rate, "Касательный портфель с ограничениями")
              : "С ограничениями: " + RiskFreeRefusalText(*limited, RiskFreeQuestion::Tangency,
                                                          *view.rate, false, DecimalSeparator()));
    }
  }
  switch (meaning) {
    // A return target leaves both targets empty: the run's own answers stand for it.
    case TargetMeaning::Return:
      break;
    case TargetMeaning::Risk: {
      const Answers answers = questions.Ask(RiskFreeQuestion::TargetRisk, data.target);
      view.target = Point(answers.unconstrained);
      view.longOnlyTarget = Point(answers.longOnly);
      for (const bool longOnly : {false, true}) {
        const RiskFreePortfolio& answer = longOnly ? answers.longOnly : answers.unconstrained;
        // Only refusals are written for a target risk; solved targets appear as points alone.
        if (answer.status != RiskFreeStatus::Solved) {
          AddSentence(view.note,
                      Refusal(answer, RiskFreeQuestion::TargetRisk, data.target, longOnly));
        }
      }
      break;
    }
    case TargetMeaning::MaxSharpe:
      // Copies the tangencies, so both stay empty without a rate, and the note then says a rate is
      // needed.
      view.target = view.tangency;
      view.longOnlyTarget = view.longOnlyTangency;
      if (!view.rate) AddSentence(view.note, "Для максимума Шарпа нужна безрисковая ставка");
      break;
    case TargetMeaning::MinRisk:
      // Least risk needs no rate, unlike the tangencies.
      view.target = Point(questions.LeastRisk(false));
      view.longOnlyTarget = Point(questions.LeastRisk(true));
      break;
  }
  return view;
}

std::vector<FrontierPoint> CapitalMarketLine(Extended rate, const FrontierPoint& tangency,
                                             Extended maxRisk, Extended maxReturn) {
  // A tangency without positive risk (zero, negative or NaN) draws no line.
  if (!(tangency.risk > 0.0L)) return {};
  const Extended slope = (tangency.ret - rate) / tangency.risk;
  // A rising line ends where it meets maxReturn, any other at maxRisk; the end is the nearer
  // bound, but never short of the tangency risk. Example: rate 0.02 through risk 0.20, return 0.10
  // gives slope 0.4; maxReturn 0.30 is met at risk 0.7, maxRisk 0.5 comes first, so the line ends
  // at risk 0.5, return 0.22.
  const Extended toTop = slope > 0.0L ? (maxReturn - rate) / slope : maxRisk;
  const Extended end = std::fmax(std::fmin(maxRisk, toTop), tangency.risk);
  // Points are return first, then risk: the line starts at zero risk with the rate.
  return {{rate, 0.0L}, {rate + slope * end, end}};
}

}  // namespace kelvora
