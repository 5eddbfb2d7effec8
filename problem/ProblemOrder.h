#pragma once

// What an order in whole lots needs besides the weights: a price and a lot size per security,
// kept as their texts. A problem without them has neither; either may be given alone.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora {

struct ProblemOrder {
  // Empty, or one text per security; an empty text is a price (lot) not given.
  std::vector<std::string> prices;
  std::vector<std::string> lots;

  bool Empty() const { return prices.empty() && lots.empty(); }
  bool operator==(const ProblemOrder&) const = default;
};

// Where the rows stood in a file, for messages about their numbers (0: absent).
struct ProblemOrderLines {
  std::int64_t prices = 0;
  std::int64_t lots = 0;

  bool operator==(const ProblemOrderLines&) const = default;
};

}  // namespace kelvora
