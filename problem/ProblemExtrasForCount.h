#pragma once

// A problem's limits and order texts carried over to another count of securities, as the
// window keeps them while the user resizes the tables: a security added has no limit, price or
// lot; one dropped leaves its texts and its groups, and a group left without members goes.

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "problem/ProblemLimits.h"
#include "problem/ProblemOrder.h"

namespace kelvora {

namespace detail {
// An empty list stays empty (nothing was given); a given one gets one text a security.
inline std::vector<std::string> TextsForCount(std::vector<std::string> texts, int count) {
  if (!texts.empty()) texts.resize(static_cast<std::size_t>(std::max(count, 0)));
  return texts;
}
}  // namespace detail

inline ProblemLimits LimitsForCount(ProblemLimits limits, int count) {
  limits.lower = detail::TextsForCount(std::move(limits.lower), count);
  limits.upper = detail::TextsForCount(std::move(limits.upper), count);
  for (ProblemGroup& group : limits.groups)
    std::erase_if(group.members, [count](int member) { return member > count; });
  std::erase_if(limits.groups, [](const ProblemGroup& group) { return group.members.empty(); });
  return limits;
}

inline ProblemOrder OrderForCount(ProblemOrder order, int count) {
  order.prices = detail::TextsForCount(std::move(order.prices), count);
  order.lots = detail::TextsForCount(std::move(order.lots), count);
  return order;
}

}  // namespace kelvora
