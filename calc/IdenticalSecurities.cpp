/*
 * Groups securities whose return and whole covariance row are exactly equal. It sorts the indices
 * so that equal securities sit side by side, then links each one to the first member of its run.
 * Groups are numbered in order of their leader's index, and each group records its leader and its
 * copy count.
 */
#include "calc/IdenticalSecurities.h"

#include <algorithm>
#include <numeric>

namespace kelvora {

TIdenticalSecurities FindIdenticalSecurities(std::uint32_t n, const std::vector<Extended>& returns,
                                             const std::vector<Extended>& cov) {
  const auto row = [&](std::uint32_t i) {
    return cov.begin() + static_cast<std::ptrdiff_t>(i) * n;
  };
  // Sorted by return, then row: copies end up side by side, in O(n^2 log n).
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  const auto less = [&](std::uint32_t a, std::uint32_t b) {
    if (returns[a] != returns[b]) return returns[a] < returns[b];
    return std::lexicographical_compare(row(a), row(a) + n, row(b), row(b) + n);
  };
  std::stable_sort(order.begin(), order.end(), less);

  std::vector<std::uint32_t> leader(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t i = order[k];
    // Neighbours are copies when neither sorts before the other; stable_sort keeps equal indices
    // ascending, so each run's leader is its smallest index.
    const bool copy = k > 0 && !less(order[k - 1], i) && !less(i, order[k - 1]);
    leader[i] = copy ? leader[order[k - 1]] : i;
  }
  TIdenticalSecurities identical;
  identical.group.assign(n, 0);
  std::vector<std::uint32_t> groupOf(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (leader[i] == i) {
      groupOf[i] = static_cast<std::uint32_t>(identical.first.size());
      identical.first.push_back(i);
      identical.copies.push_back(0);
    }
  }
  // For n = 3 with securities 0 and 2 identical, the leaders are 0, 1, 0, first = {0, 1}, group =
  // {0, 1, 0} and copies = {2, 1}.
  for (std::uint32_t i = 0; i < n; ++i) {
    identical.group[i] = groupOf[leader[i]];
    ++identical.copies[identical.group[i]];
  }
  return identical;
}

}  // namespace kelvora
