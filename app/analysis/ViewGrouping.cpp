/*
 * Ranks the securities by size and splits them into those shown alone and the rest.
 */
#include "app/analysis/ViewGrouping.h"

#include <algorithm>
#include <numeric>

namespace kelvora {

ViewGrouping GroupSmallest(const std::vector<Extended>& size, int limit) {
  const int n = static_cast<int>(size.size());
  std::vector<int> order(size.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort makes equal sizes keep their lower index first.
  std::stable_sort(order.begin(), order.end(), [&size](int a, int b) {
    return size[static_cast<std::size_t>(a)] > size[static_cast<std::size_t>(b)];
  });
  ViewGrouping grouping;
  // Example: a limit of 5 shows all 6 of six securities, but only 5 of seven, with the other 2
  // going to rest.
  const int shown = n <= limit + 1 ? n : limit;
  grouping.shown.assign(order.begin(), order.begin() + shown);
  grouping.rest.assign(order.begin() + shown, order.end());
  std::sort(grouping.rest.begin(), grouping.rest.end());
  return grouping;
}

}  // namespace kelvora
