/*
 * Turns risk-free statuses, settings and answers into the Russian messages shown to the user.
 * Every number passes through ResultNumberText with the caller's decimal separator. Security
 * numbers are shown 1-based, while the code stores them 0-based.
 */
#include "calc/RiskFreeText.h"

#include "calc/ResultFormat.h"

namespace kelvora {

namespace {

std::string Number(Extended value, char separator) {
  return ResultNumberText(value, separator);
}

// Turns 0-based indices into a comma-separated list of 1-based numbers, e.g. {1, 4} gives "2, 5".
// An empty input gives an empty string.
std::string SecurityList(const std::vector<std::uint32_t>& securities) {
  std::string list;
  for (const std::uint32_t i : securities) {
    list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
  }
  return list;
}

}  // namespace

std::string RiskFreeRefusalText(const RiskFreePortfolio& refused, RiskFreeQuestion question,
                                Extended asked, bool constrained, char separator) {
  // The limit is formatted once, here, for every status that names it.
  const std::string limit = Number(refused.limit, separator);
  switch (refused.status) {
    case RiskFreeStatus::NoFrontier:
      return "Нет решения: у рисковых бумаг нет границы эффективных портфелей (ковариационная "
             "матрица не положительно определена или рисковых бумаг нет)";
    case RiskFreeStatus::RateNotBelowMinimumVariance:
      return "Нет касательного портфеля: безрисковая ставка " + Number(asked, separator) +
             " не ниже доходности портфеля наименьшего риска " + limit +
             "; прямая из неё касается только нижней, неэффективной ветви границы";
    // The `constrained` flag chooses the wording: "under the limits" when bounds were set, and
    // "without short sales" otherwise.
    case RiskFreeStatus::RateNotBelowMaximumReturn:
      return "Нет касательного портфеля: безрисковая ставка " + Number(asked, separator) +
             " не ниже наибольшей доходности " + limit + ", достижимой " +
             (constrained ? "при ограничениях" : "без коротких продаж");
    case RiskFreeStatus::RateNotBelowTailVertex:
      return "Нет касательного портфеля: ограничения не ограничивают доходность сверху, а "
             "безрисковая ставка " +
             Number(asked, separator) + " не ниже " + limit +
             "; коэффициент Шарпа растёт с доходностью без наибольшего значения";
    case RiskFreeStatus::RiskBelowMinimum:
      return "Нет решения: риск " + Number(asked, separator) +
             " ниже наименьшего достижимого риска " + limit;
    case RiskFreeStatus::NoRate:
      return "не задана безрисковая ставка: --risk-free R, строка «riskfree R» в файле задачи "
             "или бумага без риска";
    // The conflicting security's return comes from `ret` and the rate from `limit`, so `asked` is
    // not used for this status.
    case RiskFreeStatus::RisklessRateConflict:
      return "бумага " + std::to_string(refused.conflict + 1) +
             " без риска (её дисперсия и ковариации нулевые) приносит " +
             Number(refused.ret, separator) + ", а безрисковая ставка " + limit +
             ": доходность бумаги без риска и есть безрисковая ставка";
    // Solved and Stopped have no specific reason to give, so they fall through to a generic "not
    // found" message chosen by the question.
    case RiskFreeStatus::Solved:
    case RiskFreeStatus::Stopped:
      break;
  }
  return question == RiskFreeQuestion::Tangency ? "касательный портфель не найден"
                                                : "портфель не найден";
}

std::string RisklessSecuritiesText(const RiskFreeSetting& setting, char separator) {
  // Empty unless riskless securities exist and a rate was fixed. The security word is singular for
  // one security and plural for more.
  if (!setting.HasRiskless() || !setting.rate) return {};
  return (setting.split.riskless.size() == 1 ? "бумага " : "бумаги ") +
         SecurityList(setting.split.riskless) +
         " без риска (нулевые дисперсия и ковариации): безрисковая ставка " +
         Number(*setting.rate, separator);
}

// This text contains no numbers, so it takes no separator.
std::string RisklessWithLimitsText(const RiskFreeSetting& setting) {
  return (setting.split.riskless.size() == 1 ? "бумага " : "бумаги ") +
         SecurityList(setting.split.riskless) +
         " без риска (нулевые дисперсия и ковариации) не решаются с ограничениями долей: "
         "задайте ставку --risk-free или строкой «riskfree R» и уберите их из задачи";
}

std::string RiskFreeReportText(const RiskFreePortfolio& answer, RiskFreeQuestion question,
                               const RiskFreeSetting& setting, char separator) {
  std::string text = question == RiskFreeQuestion::Tangency
                         ? "касательный портфель"
                         : "портфель наибольшей доходности при заданном риске";
  text +=
      ": доходность " + Number(answer.ret, separator) + ", риск " + Number(answer.risk, separator);
  // The Sharpe ratio is shown only when there is a rate. An answer with zero risk, such as one
  // held all riskless, gets NaN from SharpeRatio.
  if (setting.rate) {
    const Extended sharpe = SharpeRatio(answer.ret, answer.risk, *setting.rate);
    text += ", коэффициент Шарпа " + Number(sharpe, separator) + " при безрисковой ставке " +
            Number(*setting.rate, separator);
  }
  // The riskless share is shown only when it is nonzero.
  if (answer.riskless != 0.0L) {
    text += ", в бумагах без риска " + Number(answer.riskless, separator);
  }
  return text;
}

}  // namespace kelvora
