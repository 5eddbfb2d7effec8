/*
 * Turns a failed closed-form result into the window's Russian explanation, and builds the two
 * notes that a result may carry. The no-solution text branches on the status. Only NearlySingular
 * consults DependenceText for the nearly dependent securities. Numbers go through the shared
 * result format with the caller's separator or the locale's.
 */
#include "calc/NoSolutionText.h"

#include <cmath>

#include "calc/DiagnosisMessages.h"
#include "calc/ResultFormat.h"
#include "platform/DecimalSeparator.h"
#include "platform/FloatConvert.h"

namespace kelvora {
namespace {

// The diagnosis's words for the direction it found, its condition number shown as it shows it.
std::string DependenceText(const ClosedFormResult& result, char separator) {
  // When no dependent direction was found, the message says that the elimination's answer misses
  // its own equations and that refinement could not mend it.
  if (result.dependent.empty()) {
    return "ответ исключения не выполняет своих уравнений, и уточнение не смогло его исправить";
  }
  // An infinite condition number is passed on as empty text rather than written out.
  const std::string condition =
      std::isinf(result.condition)
          ? std::string()
          : FloatToStrF(result.condition, TFloatFormat::ffGeneral, 4, 0, separator);
  return diagnosis::DependenceMessage(result.dependent, false, condition);
}

}  // namespace

std::string NoSolutionText(const ClosedFormResult& result, Extended targetReturn) {
  // The locale's separator is read at each call, not kept.
  return NoSolutionText(result, targetReturn, DecimalSeparator());
}

std::string NoSolutionText(const ClosedFormResult& result, Extended targetReturn, char separator) {
  switch (result.status) {
    case ClosedFormStatus::ZeroPivot:
      return "Решение не найдено: при обращении ковариационной матрицы без перестановки строк "
             "ведущий элемент стал равен нулю (матрица вырождена или на её диагонали стоит "
             "ноль)";
    case ClosedFormStatus::Overflow:
      return "Решение не найдено: промежуточное значение вышло за пределы диапазона чисел";
    case ClosedFormStatus::DegenerateReturns:
      return "Ожидаемые доходности всех бумаг равны " +
             ResultNumberText(result.commonReturn, separator) + ": доходность портфеля " +
             ResultNumberText(targetReturn, separator) + " недостижима";
    case ClosedFormStatus::NearlySingular:
      return "Нет решения: ковариационная матрица слишком близка к вырожденной для этой "
             "доходности: " +
             DependenceText(result, separator);
    case ClosedFormStatus::Solved:
    case ClosedFormStatus::MinimumVariance:
    case ClosedFormStatus::NegativeVariance:
    case ClosedFormStatus::Refined:
    case ClosedFormStatus::Stopped:
      // Statuses that carry a result, and Stopped, fall through to an empty text.
      break;
  }
  return {};
}

}  // namespace kelvora

namespace kelvora {

std::string RefinedNoteText(const ClosedFormResult& result, char separator) {
  if (!result.refined) return {};
  // A NaN miss is written in words as "undefined" instead of as a number.
  const auto shown = [separator](Extended x) {
    return std::isnan(x) ? std::string("не определена")
                         : FloatToStrF(x, TFloatFormat::ffGeneral, 4, 0, separator);
  };
  // A NaN weight sum means the closed formula itself divided by zero or overflowed, so no miss
  // figures are given.
  if (std::isnan(result.miss.sum)) {
    return "Ответ уточнён: формула решения дала деление на нуль или переполнение.";
  }
  return "Ответ уточнён: у решения исключением сумма весов отличалась от 1 на " +
         shown(result.miss.sum) + ", доходность портфеля от целевой на " +
         shown(result.miss.target) + ".";
}

std::string RisklessNoteText(const ClosedFormResult& result) {
  if (!result.riskless) return {};
  return "Ковариационная матрица вырождена и допускает безрисковый портфель: дисперсия "
         "ответа равна нулю в пределах округления.";
}

}  // namespace kelvora
