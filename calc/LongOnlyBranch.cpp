#include "calc/LongOnlyBranch.h"

namespace kelvora {

EfficientBranch LongOnlyEfficientBranch(const LongOnlyFrontier& frontier, std::uint32_t n,
                                        std::span<const Extended> cov) {
  EfficientBranch branch;
  branch.count = n;
  branch.cov = cov;
  if (frontier.status != LongOnlyStatus::Solved) return branch;
  // The solver lists the branch from its highest return down.
  for (auto corner = frontier.efficient.rbegin(); corner != frontier.efficient.rend(); ++corner) {
    branch.corners.push_back({corner->ret, corner->risk, corner->weights});
  }
  return branch;
}

}  // namespace kelvora
