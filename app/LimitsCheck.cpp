/*
 * Reads the texts of a problem's limits and checks them before any real solve. Member lists such
 * as «1-3, 5» become security numbers through ReadMemberList, and MemberListText writes numbers
 * back in the same form. CheckLimits reads every bound with ReadLimitValues and stops at the first
 * text that is not a number. It then refuses a group without members. Last, it hands the limits to
 * ConstrainedSolver on a made-up problem, so the verdict depends only on the limits.
 */
#include "LimitsCheck.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>

#include "platform/NumberText.h"

namespace kelvora {
namespace {

// This stands for a bound that was not given: negated for a lower bound, as it is for an upper
// one.
constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

bool IsSplit(char c) {
  return c == ',' || c == ';' || c == ' ' || c == '\t';
}

// A whole number of digits only, or -1.
int WholeNumber(const std::string& text) {
  // With at most six digits the value stays below 1,000,000, far from int overflow. An empty text
  // gives -1, so «-3» and «3-» both fail as not understood.
  if (text.empty() || text.size() > 6) return -1;
  int value = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "-" between two numbers, the blanks around it already gone.
bool ReadPiece(const std::string& piece, int count, MemberList& list) {
  // Only the first dash splits the piece. In «1-2-3» the upper end is «2-3», which is not a whole
  // number.
  const std::size_t dash = piece.find('-');
  const int first = WholeNumber(piece.substr(0, dash));
  const int last = dash == std::string::npos ? first : WholeNumber(piece.substr(dash + 1));
  if (first < 0 || last < 0 || first > last) {
    list.status = MemberList::Status::NotUnderstood;
    list.bad = piece;
    return false;
  }
  // Each number in the range is checked against 1..count, and the first one outside is reported
  // alone: «8-12» with count 10 reports 11. Members added before it stay in the list.
  for (int k = first; k <= last; ++k) {
    if (k < 1 || k > count) {
      list.status = MemberList::Status::OutOfRange;
      list.bad = std::to_string(k);
      return false;
    }
    // Duplicates are dropped, and the order of first appearance is kept.
    if (std::find(list.members.begin(), list.members.end(), k) == list.members.end())
      list.members.push_back(k);
  }
  return true;
}

// Blanks around a dash join its numbers: «1 - 3» is one range.
std::string WithTightDashes(const std::string& text) {
  std::string tight;
  for (const char c : text) {
    // For «1 - 3», the loop builds «1 »; the dash then removes the trailing blank, giving «1-»;
    // the blank after the dash is skipped; and «3» completes «1-3».
    if (c == ' ' && !tight.empty() && tight.back() == '-') continue;
    if (c == '-') {
      while (!tight.empty() && tight.back() == ' ') tight.pop_back();
    }
    tight += c;
  }
  return tight;
}

bool ReadValue(const std::string& text, Extended none, char separator, LimitRef ref,
               Extended& value, LimitValues& values) {
  if (text.empty()) {
    value = none;
    return true;
  }
  const TWrittenNumber number = ReadWrittenNumber(text, separator);
  if (number.status == TFloatText::Number) {
    value = number.value;
    return true;
  }
  values.read = false;
  values.bad = ref;
  values.badText = text;
  return false;
}

bool ReadBounds(const std::vector<std::string>& texts, int count, Extended none, LimitKind kind,
                char separator, std::vector<Extended>& bounds, LimitValues& values) {
  // When there are no texts, or all are blank, bounds stays empty: no per-security bound of this
  // kind is set.
  if (texts.empty() ||
      std::all_of(texts.begin(), texts.end(), [](const std::string& text) { return text.empty(); }))
    return true;
  // Texts beyond count are ignored, and securities with no text stay unbounded.
  bounds.assign(static_cast<std::size_t>(count), none);
  for (std::size_t k = 0; k < texts.size() && k < bounds.size(); ++k) {
    if (!ReadValue(texts[k], none, separator, {kind, static_cast<std::uint32_t>(k)}, bounds[k],
                   values))
      return false;
  }
  return true;
}

}  // namespace

MemberList ReadMemberList(const std::string& text, int count) {
  MemberList list;
  const std::string tight = WithTightDashes(text);
  std::string piece;
  // The extra pass at k equal to the size flushes the last piece.
  for (std::size_t k = 0; k <= tight.size(); ++k) {
    if (k < tight.size() && !IsSplit(tight[k])) {
      piece += tight[k];
      continue;
    }
    if (!piece.empty() && !ReadPiece(piece, count, list)) return list;
    piece.clear();
  }
  return list;
}

std::string MemberListText(std::vector<int> members) {
  std::sort(members.begin(), members.end());
  std::string text;
  // Sorting turns {5, 1, 2, 3, 7, 8} into «1-3, 5, 7, 8»: only runs of three or more become a
  // range.
  for (std::size_t k = 0; k < members.size();) {
    std::size_t end = k;
    while (end + 1 < members.size() && members[end + 1] == members[end] + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(members[k]);
    if (end >= k + 2) {
      text += '-' + std::to_string(members[end]);
      k = end + 1;
    } else {
      ++k;
    }
  }
  return text;
}

LimitValues ReadLimitValues(const ProblemLimits& limits, int count, char separator) {
  LimitValues values;
  WeightLimits& out = values.limits;
  if (!ReadBounds(limits.lower, count, -kInfinity, LimitKind::SecurityLower, separator, out.lower,
                  values) ||
      !ReadBounds(limits.upper, count, kInfinity, LimitKind::SecurityUpper, separator, out.upper,
                  values))
    return values;
  for (std::size_t g = 0; g < limits.groups.size(); ++g) {
    const ProblemGroup& group = limits.groups[g];
    WeightGroup& weights = out.groups.emplace_back();
    const auto index = static_cast<std::uint32_t>(g);
    if (!ReadValue(group.lower, -kInfinity, separator, {LimitKind::GroupLower, index},
                   weights.lower, values) ||
        !ReadValue(group.upper, kInfinity, separator, {LimitKind::GroupUpper, index}, weights.upper,
                   values))
      return values;
    // Member numbers start at 1 in the text and at 0 for the solver.
    for (const int member : group.members)
      weights.members.push_back(static_cast<std::uint32_t>(member - 1));
  }
  return values;
}

LimitsVerdict CheckLimits(const ProblemLimits& limits, int count, char separator) {
  LimitsVerdict verdict;
  LimitValues values = ReadLimitValues(limits, count, separator);
  // A bound that is not a number is reported before any empty group.
  if (!values.read) {
    verdict.status = LimitsVerdict::Status::NotANumber;
    verdict.limit = values.bad;
    verdict.text = values.badText;
    return verdict;
  }
  for (std::size_t g = 0; g < limits.groups.size(); ++g) {
    if (limits.groups[g].members.empty()) {
      verdict.status = LimitsVerdict::Status::NoMembers;
      // An empty group is reported through the reference of its lower limit.
      verdict.limit = {LimitKind::GroupLower, static_cast<std::uint32_t>(g)};
      return verdict;
    }
  }
  // With no limits, or no securities, there is nothing to solve, and the default verdict is
  // returned.
  if (values.limits.Empty() || count < 1) return verdict;
  // Unit variances and distinct returns: a problem every feasible set of limits solves.
  const auto n = static_cast<std::size_t>(count);
  std::vector<Extended> returns(n);
  std::vector<Extended> cov(n * n, 0.0L);
  for (std::size_t k = 0; k < n; ++k) {
    // With count 4, the returns are 0.25, 0.5, 0.75 and 1, with an identity covariance.
    returns[k] = static_cast<Extended>(k + 1) / static_cast<Extended>(n);
    cov[k * n + k] = 1.0L;
  }
  ConstrainedSolver solver(static_cast<std::uint32_t>(count), std::move(returns), std::move(cov),
                           std::move(values.limits));
  // This flag is never set, so the solve always runs to its end.
  const std::atomic<bool> noStop{false};
  const ConstrainedFrontier& frontier = solver.Solve(noStop);
  if (frontier.status == ConstrainedStatus::Infeasible) {
    verdict.status = LimitsVerdict::Status::Contradictory;
    verdict.infeasibility = frontier.infeasibility;
  } else if (frontier.status == ConstrainedStatus::InvalidLimits) {
    verdict.status = LimitsVerdict::Status::Invalid;
    verdict.limit = frontier.invalidLimit;
  }
  return verdict;
}

}  // namespace kelvora
