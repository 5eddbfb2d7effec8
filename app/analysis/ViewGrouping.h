#pragma once

// Which securities a view shows by themselves and which it groups as «Прочие», so that labels
// stay readable with many securities.

#include <vector>

#include "platform/Extended.h"

namespace kelvora {

struct ViewGrouping {
  std::vector<int> shown;  // 0-based, by decreasing size (ties: by number)
  std::vector<int> rest;   // by number; empty when every security is shown
};

// Shows all when there are at most limit + 1 (grouping one alone helps nobody), else the
// `limit` largest by `size`.
ViewGrouping GroupSmallest(const std::vector<Extended>& size, int limit);

}  // namespace kelvora
