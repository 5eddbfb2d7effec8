#include "calc/ConstrainedBranch.h"

namespace kelvora {

EfficientBranch ConstrainedEfficientBranch(const ConstrainedFrontier& frontier, std::uint32_t n,
                                           std::span<const Extended> cov) {
  EfficientBranch branch;
  branch.count = n;
  branch.cov = cov;
  if (frontier.status != ConstrainedStatus::Solved) return branch;
  // The solver lists the branch from the minimum-variance corner up already.
  for (const ConstrainedCorner& corner : frontier.efficient) {
    branch.corners.push_back({corner.ret, corner.risk, corner.weights});
  }
  if (frontier.efficientTail.unbounded) branch.tail = frontier.efficientTail.perReturn;
  return branch;
}

}  // namespace kelvora
