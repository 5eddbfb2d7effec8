#pragma once

// A problem's weight limits as a person writes them: a lower and an upper weight for each
// security and groups of securities with limits on their summed weight, every number kept as
// its text; an empty text is no limit. A problem without limits has none of them.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvora {

struct ProblemGroup {
  std::string name;   // not empty, unique among the problem's groups
  std::string lower;  // empty: none
  std::string upper;
  std::vector<int> members;  // securities from 1, each once, in the order written

  bool operator==(const ProblemGroup&) const = default;
};

struct ProblemLimits {
  // Empty, or one text per security (empty texts for securities without that limit).
  std::vector<std::string> lower;
  std::vector<std::string> upper;
  std::vector<ProblemGroup> groups;

  bool Empty() const { return lower.empty() && upper.empty() && groups.empty(); }
  bool operator==(const ProblemLimits&) const = default;
};

// Where the limits stood in a text file, for messages about their numbers (0: absent).
struct ProblemLimitLines {
  std::int64_t lower = 0;
  std::int64_t upper = 0;
  std::vector<std::int64_t> groups;  // one a group

  bool operator==(const ProblemLimitLines&) const = default;
};

}  // namespace kelvora
