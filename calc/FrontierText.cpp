/*
 * Formats frontier corners and refinement notes as text, writing every number through FloatToStrF
 * in general format with the caller's decimal separator.
 */
#include "calc/FrontierText.h"

#include "platform/FloatConvert.h"

namespace kelvora {

// Each corner becomes one row of return, risk and then every weight, tab-separated and
// newline-terminated; an empty list gives an empty string.
std::string FrontierTsv(const std::vector<const CornerPortfolio*>& corners, char separator,
                        int precision) {
  const auto text = [&](Extended value) {
    return FloatToStrF(value, TFloatFormat::ffGeneral, precision, 0, separator);
  };
  std::string tsv;
  for (const CornerPortfolio* corner : corners) {
    tsv += text(corner->ret);
    tsv += '\t';
    tsv += text(corner->risk);
    for (const Extended w : corner->weights) {
      tsv += '\t';
      tsv += text(w);
    }
    tsv += '\n';
  }
  return tsv;
}

std::string FrontierTsv(const LongOnlyFrontier& frontier, char separator, int precision) {
  return FrontierTsv(frontier.ByReturn(), separator, precision);
}

std::string LongOnlyRefinedNoteText(const LongOnlyPortfolio& portfolio, char separator) {
  // An unrefined portfolio gets no note; otherwise the note inserts the sum, return and bound
  // residuals recorded before refinement, each to 4 significant digits.
  if (!portfolio.refined) return {};
  const auto shown = [separator](Extended x) {
    return FloatToStrF(x, TFloatFormat::ffGeneral, 4, 0, separator);
  };
  const TBoundedCheck& missed = portfolio.missed;
  return "Ответ уточнён: до уточнения сумма весов отличалась от 1 на " + shown(missed.sumResidual) +
         ", доходность от целевой на " + shown(missed.returnResidual) +
         ", выход за границы весов " + shown(missed.boundExcess) + ".";
}

}  // namespace kelvora
