#pragma once

// Limits on a portfolio's weights beyond the budget: a lower and an upper weight for each
// security, and groups of securities whose summed weight has a lower and an upper limit. An
// absent limit is -infinity (lower) or +infinity (upper).

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

struct WeightGroup {
  std::vector<std::uint32_t> members;  // securities, 0-based, each once
  Extended lower = -std::numeric_limits<Extended>::infinity();
  Extended upper = std::numeric_limits<Extended>::infinity();
};

struct WeightLimits {
  // N values each, or empty for none at all.
  std::vector<Extended> lower;
  std::vector<Extended> upper;
  std::vector<WeightGroup> groups;

  bool Empty() const { return lower.empty() && upper.empty() && groups.empty(); }
};

// One limit, for naming the limits that bind or that contradict each other.
enum class LimitKind : std::uint8_t { SecurityLower, SecurityUpper, GroupLower, GroupUpper };

struct LimitRef {
  LimitKind kind = LimitKind::SecurityLower;
  std::uint32_t index = 0;  // the security or the group, 0-based

  friend bool operator==(const LimitRef&, const LimitRef&) = default;
  friend auto operator<=>(const LimitRef&, const LimitRef&) = default;
};

}  // namespace kelvora
