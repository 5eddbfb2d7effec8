/*
 * Builds a problem of `n` securities whose return and n × n covariance texts are all empty.
 */
#include "problem/Problem.h"

namespace kelvora {

Problem Problem::WithCount(int n) {
  Problem problem;
  problem.count = n;
  const auto size = static_cast<std::size_t>(n);
  problem.returns.resize(size);
  problem.covGrid.resize(size * size);
  return problem;
}

}  // namespace kelvora
