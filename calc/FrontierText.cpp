#include "calc/FrontierText.h"

#include "platform/FloatConvert.h"

namespace kelvora {

std::string FrontierTsv(const std::vector<const TCornerPortfolio*>& corners, char separator,
                        int precision) {
  const auto text = [&](Extended value) {
    return FloatToStrF(value, TFloatFormat::ffGeneral, precision, 0, separator);
  };
  std::string tsv;
  for (const TCornerPortfolio* corner : corners) {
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

std::string FrontierTsv(const TLongOnlyFrontier& frontier, char separator, int precision) {
  return FrontierTsv(frontier.ByReturn(), separator, precision);
}

}  // namespace kelvora
