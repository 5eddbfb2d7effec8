/*
 * Pairs each corner's return with its weights, in byReturn order, and hands the list to
 * CornerComposition.
 */
#include "calc/ConstrainedComposition.h"

#include <vector>

namespace kelvora {

CompositionResult ConstrainedComposition(const ConstrainedFrontier& frontier) {
  // An unsolved frontier gives a default-constructed result, and none of its corners are read.
  if (frontier.status != ConstrainedStatus::Solved) return {};
  std::vector<CompositionCorner> corners;
  for (const ConstrainedCorner& corner : frontier.byReturn)
    corners.push_back({corner.ret, corner.weights});
  return CornerComposition(std::move(corners));
}

}  // namespace kelvora
