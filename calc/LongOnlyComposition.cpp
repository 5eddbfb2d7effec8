#include "calc/LongOnlyComposition.h"

#include <vector>

namespace kelvora {

CompositionResult LongOnlyComposition(const TLongOnlyFrontier& frontier) {
  if (frontier.status != TLongOnlyStatus::kSolved) return {};
  std::vector<CompositionCorner> corners;
  for (const TCornerPortfolio* corner : frontier.ByReturn())
    corners.push_back({corner->ret, corner->weights});
  return CornerComposition(std::move(corners));
}

}  // namespace kelvora
