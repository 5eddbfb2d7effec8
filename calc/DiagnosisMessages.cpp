/*
 * Builds each diagnosis sentence by joining fixed Russian phrases with security numbers (via
 * std::to_string) and with numeric texts that arrive already formatted. JoinNumbers supplies the
 * list form that the negative-variance and dependence messages share.
 */
#include "calc/DiagnosisMessages.h"

namespace kelvora::diagnosis {

std::string JoinNumbers(const std::vector<std::uint32_t>& numbers, std::string_view others) {
  std::string text;
  const std::size_t n = numbers.size();
  for (std::size_t k = 0; k < n; ++k) {
    // Items get ", " between them except before the last of a closed list, which gets " и ": {2,
    // 5, 7} gives "2, 5 и 7". An open list keeps commas throughout, because the " и " below closes
    // it: "2, 5, 7 и других". With no numbers and a non-empty `others`, the text starts with " и
    // ".
    if (k > 0) text += (k + 1 == n && others.empty()) ? " и " : ", ";
    text += std::to_string(numbers[k]);
  }
  if (!others.empty()) {
    text += " и ";
    text += others;
  }
  return text;
}

std::string AsymmetryMessage(std::uint32_t a, std::uint32_t b, const std::string& textAB,
                             const std::string& textBA) {
  return "Ковариации бумаг " + std::to_string(a) + " и " + std::to_string(b) +
         " различаются: " + textAB + " и " + textBA;
}

std::string VarianceMessage(std::uint32_t i, const std::string& text) {
  return "Дисперсия бумаги " + std::to_string(i) + " не положительна: " + text;
}

std::string CorrelationMessage(std::uint32_t a, std::uint32_t b, const std::string& correlation,
                               const std::vector<std::string>& covariance,
                               const std::string& varianceA, const std::string& varianceB) {
  // One text selects the singular noun. Any other size reads both covariance[0] and covariance[1],
  // so the vector must hold at least two texts in that case.
  const std::string cov = covariance.size() == 1
                              ? "ковариация " + covariance[0]
                              : "ковариации " + covariance[0] + " и " + covariance[1];
  return "Корреляция бумаг " + std::to_string(a) + " и " + std::to_string(b) + " равна " +
         correlation + ", вне отрезка [-1; 1]: " + cov + " при дисперсиях " + varianceA + " и " +
         varianceB;
}

std::string NegativeVarianceMessage(const std::vector<std::uint32_t>& securities, bool open,
                                    const std::string& eigenvalue) {
  // Only one security in a closed list gets the single-security sentence. An open list always
  // takes the combination wording, even with one number, since "1 и других" names more than one
  // security.
  if (securities.size() == 1 && !open) {
    return "Бумага " + std::to_string(securities[0]) +
           " имеет отрицательную дисперсию: " + eigenvalue;
  }
  return "Комбинация бумаг " + JoinNumbers(securities, open ? "других" : "") +
         " имеет отрицательную дисперсию: " + eigenvalue;
}

std::string DependenceMessage(const std::vector<std::uint32_t>& securities, bool open,
                              const std::string& condition) {
  // Same split as the negative-variance message: one security in a closed list reads as a zero or
  // near-zero variance, and anything else reads as linear dependence among the listed securities.
  if (securities.size() == 1 && !open) {
    const std::string name = "Дисперсия бумаги " + std::to_string(securities[0]);
    if (condition.empty()) return name + " нулевая: матрица вырождена";
    return name + " почти нулевая: число обусловленности " + condition;
  }
  const std::string names = "Бумаги " + JoinNumbers(securities, open ? "другие" : "");
  if (condition.empty()) return names + " линейно зависимы: матрица вырождена";
  return names + " почти линейно зависимы: число обусловленности " + condition;
}

std::string EqualReturnsMessage(const std::string& text) {
  return "Ожидаемые доходности всех бумаг равны " + text +
         ": целевая доходность не может выбрать портфель";
}

std::string MoreMessage(std::size_t count) {
  return "и ещё " + std::to_string(count);
}

}  // namespace kelvora::diagnosis
