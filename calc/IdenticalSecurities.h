#pragma once

// Securities listed more than once: the same return and the same row of covariances (the
// same fund under two names). Their matrix is singular, yet the problem is not: any split of
// a weight among copies is as good as any other. The long-only solver solves the problem with
// one copy of each and splits each weight evenly among the copies.

#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

struct TIdenticalSecurities {
  // For every security its group; groups are numbered by their first security.
  std::vector<std::uint32_t> group;
  // For every group its first security and its number of copies.
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> copies;

  bool Any() const { return first.size() < group.size(); }
};

// Expects: n >= 1, `returns` n values, `cov` n x n row-major and symmetric. Securities i and
// j are copies when their returns and rows of covariances are equal, element for element.
TIdenticalSecurities FindIdenticalSecurities(std::uint32_t n, const std::vector<Extended>& returns,
                                             const std::vector<Extended>& cov);

}  // namespace kelvora
