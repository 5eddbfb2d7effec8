/*
 * Turns a solved long-only frontier into a corner composition over its ByReturn corners; an
 * unsolved frontier yields InvalidSize.
 */
#include "calc/LongOnlyComposition.h"

#include <vector>

namespace kelvora {

CompositionResult LongOnlyComposition(const LongOnlyFrontier& frontier) {
  if (frontier.status != LongOnlyStatus::Solved) return {};
  std::vector<CompositionCorner> corners;
  for (const CornerPortfolio* corner : frontier.ByReturn())
    corners.push_back({corner->ret, corner->weights});
  return CornerComposition(std::move(corners));
}

}  // namespace kelvora
