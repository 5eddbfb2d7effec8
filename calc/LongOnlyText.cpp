/*
 * Turns a long-only solver result into the message shown when it refuses. StatusText maps the
 * frontier-level statuses to fixed texts, building the NotSymmetric text from the offending pair.
 * The portfolio overload first handles the two statuses only a single-target answer carries:
 * TargetOutOfRange, worded with the attainable range, and ConstraintsMissed, worded from the check
 * made before refinement. It then falls back to StatusText. Solved yields an empty string.
 */
#include "calc/LongOnlyText.h"

#include "platform/FloatConvert.h"

namespace kelvora {
namespace {

constexpr int kRangePrecision = 10;
constexpr int kRangeDigits = 0;

const char* const kStoppedText = "Расчёт остановлен";
const char* const kInvalidSizeText =
    "Неверный размер задачи: нужны N доходностей и матрица ковариаций N × N, N ≥ 1";
const char* const kNotFiniteText =
    "Среди доходностей или элементов матрицы ковариаций есть значение, не являющееся конечным "
    "числом";
const char* const kNotPositiveDefiniteText =
    "Матрица ковариаций не положительно определена, а расчёт без коротких продаж требует "
    "положительно определённой матрицы";
const char* const kBreakdownText =
    "Матрица ковариаций слишком близка к вырожденной: из-за ошибок округления построить "
    "границу без коротких продаж не удалось";

// Prints the bounds of the attainable range in general format with kRangePrecision significant
// digits.
std::string RangeText(Extended value) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, kRangePrecision, kRangeDigits);
}

std::string OutOfRangeText(Extended low, Extended high) {
  return "Доходность портфеля вне диапазона [" + RangeText(low) + "; " + RangeText(high) +
         "], достижимого без коротких продаж";
}

// Prints residuals with only 3 significant digits, enough to show how large the miss was.
std::string ResidualText(Extended value) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 3, kRangeDigits);
}

// Words the first constraint the check reports as missed; for a portfolio this is `missed`, the
// answer before refinement. Met shares the return-residual wording. Security numbers are shown
// 1-based.
std::string MissedText(const TBoundedCheck& check) {
  std::string what;
  switch (check.status) {
    case TBoundedCheckStatus::NotFinite:
      what = "вес не является конечным числом";
      break;
    case TBoundedCheckStatus::BoundsMissed:
      what = "вес бумаги " + std::to_string(check.boundSecurity + 1) + " выходит за [0; 1] на " +
             ResidualText(check.boundExcess);
      break;
    case TBoundedCheckStatus::SumMissed:
      what = "сумма весов отличается от 1 на " + ResidualText(check.sumResidual);
      break;
    case TBoundedCheckStatus::ReturnMissed:
    case TBoundedCheckStatus::Met:
      what = "доходность портфеля отличается от целевой на " + ResidualText(check.returnResidual);
      break;
  }
  return "Матрица ковариаций слишком близка к вырожденной для этой целевой доходности: ответ без "
         "коротких продаж не выполняет ограничения (" +
         what + "), и уточнить его не удалось";
}

// Indices are stored 0-based and shown 1-based, so the pair {0, 2} reads as elements (1, 3) and
// (3, 1).
std::string NotSymmetricText(const AsymmetricPair& pair) {
  const std::string a = std::to_string(pair.row + 1);
  const std::string b = std::to_string(pair.column + 1);
  return "Матрица ковариаций несимметрична: элементы (" + a + ", " + b + ") и (" + b + ", " + a +
         ") различаются, а расчёт без коротких продаж требует симметричной матрицы";
}

// Solved, TargetOutOfRange and ConstraintsMissed give an empty string here. The first is no
// refusal, and the other two need the portfolio's numbers, so only the portfolio overload words
// them.
std::string StatusText(LongOnlyStatus status, const AsymmetricPair& pair) {
  switch (status) {
    case LongOnlyStatus::Stopped:
      return kStoppedText;
    case LongOnlyStatus::InvalidSize:
      return kInvalidSizeText;
    case LongOnlyStatus::NotFinite:
      return kNotFiniteText;
    case LongOnlyStatus::NotSymmetric:
      return NotSymmetricText(pair);
    case LongOnlyStatus::NotPositiveDefinite:
      return kNotPositiveDefiniteText;
    case LongOnlyStatus::NumericalBreakdown:
      return kBreakdownText;
    case LongOnlyStatus::Solved:
    case LongOnlyStatus::TargetOutOfRange:
    case LongOnlyStatus::ConstraintsMissed:
      break;
  }
  return {};
}

}  // namespace

std::string LongOnlyMessage(const LongOnlyFrontier& frontier) {
  return StatusText(frontier.status, frontier.asymmetric);
}

// Only the two target-specific statuses read minReturn, maxReturn and missed; every other status,
// Solved included, goes through StatusText.
std::string LongOnlyMessage(const LongOnlyPortfolio& portfolio) {
  switch (portfolio.status) {
    case LongOnlyStatus::TargetOutOfRange:
      return OutOfRangeText(portfolio.minReturn, portfolio.maxReturn);
    case LongOnlyStatus::ConstraintsMissed:
      return MissedText(portfolio.missed);
    default:
      return StatusText(portfolio.status, portfolio.asymmetric);
  }
}

}  // namespace kelvora
