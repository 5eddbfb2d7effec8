/*
 * Turns the constrained solver's statuses into Russian messages for the user. Both
 * ConstrainedMessage overloads pass the status and its diagnostic fields to StatusText, which
 * picks a fixed message. For invalid or infeasible limits StatusText names the limits through
 * LimitName and Reason. Securities and unnamed groups are shown 1-based, and named groups appear
 * in guillemets. ConstraintsMissed on a portfolio is rebuilt as a LongOnlyPortfolio so the
 * long-only formatter words it.
 */
#include "calc/ConstrainedText.h"

#include <cmath>

#include "calc/LongOnlyText.h"
#include "platform/FloatConvert.h"

namespace kelvora {
namespace {

std::string GroupName(std::uint32_t index, const std::vector<std::string>& names) {
  // A group without a name, where names is shorter than the index, falls back to its 1-based
  // number.
  if (index < names.size()) return "«" + names[index] + "»";
  return std::to_string(index + 1);
}

std::string RangeText(Extended value) {
  // Unbounded ends are shown as signed infinity; finite ones get 10 significant digits.
  if (std::isinf(value)) return value < 0 ? "−∞" : "+∞";
  return FloatToStrF(value, TFloatFormat::ffGeneral, 10, 0);
}

std::string Listed(const std::vector<LimitRef>& limits, const std::vector<std::string>& names) {
  std::string text;
  for (const LimitRef& limit : limits) {
    if (!text.empty()) text += ", ";
    text += LimitName(limit, names);
  }
  return text;
}

std::string Reason(const Infeasibility& found, const std::vector<std::string>& names) {
  // Returns the index of the first listed limit of that kind, or 0 when there is none, so the
  // message then names security or group 1.
  const auto first = [&](LimitKind kind) {
    for (const LimitRef& limit : found.limits) {
      if (limit.kind == kind) return limit.index;
    }
    return 0u;
  };
  switch (found.kind) {
    case InfeasibleKind::BoundsCrossed:
      // The crossed security is identified by its lower-limit entry in the list.
      return "наименьшая доля бумаги " + std::to_string(first(LimitKind::SecurityLower) + 1) +
             " больше наибольшей";
    case InfeasibleKind::LowerSumAboveOne:
      return "наименьшие доли бумаг в сумме больше 1";
    case InfeasibleKind::UpperSumBelowOne:
      return "наибольшие доли бумаг в сумме меньше 1";
    case InfeasibleKind::GroupLimitsCrossed:
      return "нижний предел группы " + GroupName(first(LimitKind::GroupLower), names) +
             " больше верхнего";
    case InfeasibleKind::GroupAgainstMembers:
      return "предел группы недостижим при долях её бумаг";
    case InfeasibleKind::GroupAgainstBudget:
      return "предел группы вместе с долями остальных бумаг не даёт в сумме 1";
    case InfeasibleKind::GroupsConflict:
      return "пределы групп противоречат друг другу";
    case InfeasibleKind::General:
      break;
  }
  return "ни один портфель не выполняет их все";
}

std::string StatusText(ConstrainedStatus status, const AsymmetricPair& pair,
                       const LimitRef& invalid, const Infeasibility& infeasibility,
                       const std::vector<std::string>& names) {
  switch (status) {
    // These give no text here: a solved frontier needs none, and the portfolio overload words the
    // other two itself.
    case ConstrainedStatus::Solved:
    case ConstrainedStatus::TargetOutOfRange:
    case ConstrainedStatus::ConstraintsMissed:
      return {};
    case ConstrainedStatus::Stopped:
      return "Расчёт остановлен";
    case ConstrainedStatus::InvalidSize:
      return "Неверный размер задачи: нужны N доходностей, матрица ковариаций N × N и по N "
             "границ долей, N ≥ 1";
    case ConstrainedStatus::NotFinite:
      return "Среди доходностей или элементов матрицы ковариаций есть значение, не являющееся "
             "конечным числом";
    case ConstrainedStatus::NotSymmetric:
      return "Матрица ковариаций несимметрична: элементы (" + std::to_string(pair.row + 1) + ", " +
             std::to_string(pair.column + 1) + ") и (" + std::to_string(pair.column + 1) + ", " +
             std::to_string(pair.row + 1) +
             ") различаются, а расчёт с ограничениями долей требует симметричной матрицы";
    case ConstrainedStatus::InvalidLimits:
      return "Ограничение задано неверно: " + LimitName(invalid, names);
    case ConstrainedStatus::Infeasible:
      return "Ограничения долей несовместимы: " + Reason(infeasibility, names) + " (" +
             Listed(infeasibility.limits, names) + ")";
    case ConstrainedStatus::NotPositiveDefinite:
      return "Матрица ковариаций не положительно определена, а расчёт с ограничениями долей "
             "требует положительно определённой матрицы";
    case ConstrainedStatus::NumericalBreakdown:
      return "Матрица ковариаций слишком близка к вырожденной: из-за ошибок округления построить "
             "границу с ограничениями долей не удалось";
  }
  return {};
}

}  // namespace

// The index counts securities for the security kinds and groups for the group kinds.
std::string LimitName(const LimitRef& limit, const std::vector<std::string>& groupNames) {
  const std::string security = std::to_string(limit.index + 1);
  switch (limit.kind) {
    case LimitKind::SecurityLower:
      return "наименьшая доля бумаги " + security;
    case LimitKind::SecurityUpper:
      return "наибольшая доля бумаги " + security;
    case LimitKind::GroupLower:
      return "нижний предел группы " + GroupName(limit.index, groupNames);
    case LimitKind::GroupUpper:
      // GroupUpper, and any value not listed, falls through to the upper group limit text.
      break;
  }
  return "верхний предел группы " + GroupName(limit.index, groupNames);
}

std::string ConstrainedMessage(const ConstrainedFrontier& frontier,
                               const std::vector<std::string>& groupNames) {
  return StatusText(frontier.status, frontier.asymmetric, frontier.invalidLimit,
                    frontier.infeasibility, groupNames);
}

std::string ConstrainedMessage(const ConstrainedPortfolio& portfolio,
                               const std::vector<std::string>& groupNames) {
  if (portfolio.status == ConstrainedStatus::TargetOutOfRange) {
    // The range may be infinite on either side, and RangeText shows that end as ∞.
    return "Доходность портфеля вне диапазона [" + RangeText(portfolio.minReturn) + "; " +
           RangeText(portfolio.maxReturn) + "], достижимого при ограничениях долей";
  }
  if (portfolio.status == ConstrainedStatus::ConstraintsMissed) {
    // Only status and missed are filled in, the fields the long-only message reads for this case.
    LongOnlyPortfolio longOnly;
    longOnly.status = LongOnlyStatus::ConstraintsMissed;
    longOnly.missed = portfolio.missed;
    return LongOnlyMessage(longOnly);
  }
  return StatusText(portfolio.status, portfolio.asymmetric, portfolio.invalidLimit,
                    portfolio.infeasibility, groupNames);
}

}  // namespace kelvora
