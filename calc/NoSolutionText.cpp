#include "calc/NoSolutionText.h"

#include "calc/ResultFormat.h"
#include "platform/DecimalSeparator.h"

namespace kelvora {

std::string NoSolutionText(const ClosedFormResult& result, Extended targetReturn) {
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
    case ClosedFormStatus::Solved:
    case ClosedFormStatus::MinimumVariance:
    case ClosedFormStatus::NegativeVariance:
    case ClosedFormStatus::Stopped:
      break;
  }
  return {};
}

}  // namespace kelvora
