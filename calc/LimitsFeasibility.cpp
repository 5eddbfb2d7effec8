/*
 * Finds weight-limit contradictions that plain sums expose, before any solve. Checks run in a
 * fixed order: a security's bounds crossed, all lower or all upper limits against the budget of
 * one, a group's own limits crossed, each group against its members and against the rest, then
 * pairs of groups. The first failing check is returned with its limits sorted and deduplicated.
 * Upper limits are summed negated, so every test reduces to Above, which ignores an excess within
 * a slack scaled to the magnitudes added.
 */
#include "calc/LimitsFeasibility.h"

#include <algorithm>
#include <cmath>

namespace kelvora {
namespace {

// Sums of limits read from decimal text carry their rounding: a contradiction must exceed it.
constexpr Extended kSlack = 0x1p-56L;

// value is the signed total and magnitude the total of absolute values; magnitude scales the
// slack, so a sum of large cancelling terms needs a larger excess to count.
struct Sum {
  Extended value = 0.0L;
  Extended magnitude = 0.0L;
  void Add(Extended x) {
    value += x;
    magnitude += std::fabs(x);
  }
};

bool Above(const Sum& sum, Extended bound) {
  // Limits summing to 1.2 against a bound of 1 exceed it by 0.2, far above 2^-56 times 2.2, so
  // this holds; 1 + 1e-18 against 1 does not. A sum made infinite by an absent limit never counts,
  // since inf > inf is false.
  return sum.value - bound > kSlack * (sum.magnitude + std::fabs(bound));
}

Infeasibility Found(InfeasibleKind kind, std::vector<LimitRef> limits) {
  // Sorting then unique turns the named limits into a set in LimitRef's own order, so a limit
  // named by two sums appears once.
  std::sort(limits.begin(), limits.end());
  limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
  return {kind, std::move(limits)};
}

std::vector<char> Members(std::uint32_t n, const WeightGroup& group) {
  std::vector<char> in(n, 0);
  // Members must be below n; a member listed twice just sets the same flag.
  for (const std::uint32_t j : group.members) in[j] = 1;
  return in;
}

// The lower limits of the securities where `pick` holds, as a sum and as the limits named.
Sum LowerOver(const std::vector<Extended>& lower, const std::vector<char>& pick, bool want,
              std::vector<LimitRef>& named) {
  Sum sum;
  for (std::uint32_t j = 0; j < lower.size(); ++j) {
    // want = true sums the picked securities and want = false the others; with an all-zero pick
    // and want false, every security is summed.
    if ((pick[j] != 0) != want) continue;
    sum.Add(lower[j]);
    if (std::isfinite(lower[j])) named.push_back({LimitKind::SecurityLower, j});
  }
  return sum;
}

Sum UpperOver(const std::vector<Extended>& upper, const std::vector<char>& pick, bool want,
              std::vector<LimitRef>& named) {
  Sum sum;
  for (std::uint32_t j = 0; j < upper.size(); ++j) {
    if ((pick[j] != 0) != want) continue;
    // Upper limits enter negated, so "upper limits sum below L" becomes "minus their sum is above
    // -L" and fits Above.
    sum.Add(-upper[j]);
    if (std::isfinite(upper[j])) named.push_back({LimitKind::SecurityUpper, j});
  }
  return sum;
}

std::optional<Infeasibility> AgainstMembersAndBudget(const std::vector<Extended>& lower,
                                                     const std::vector<Extended>& upper,
                                                     const std::vector<WeightGroup>& groups) {
  const auto n = static_cast<std::uint32_t>(lower.size());
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    const WeightGroup& group = groups[g];
    const std::vector<char> in = Members(n, group);
    const LimitRef low{LimitKind::GroupLower, g};
    const LimitRef high{LimitKind::GroupUpper, g};
    // named is restarted with the tested group limit before each check, so a returned set holds
    // only the limits of that one test.
    std::vector<LimitRef> named{high};
    // The group's upper limit cannot be met when its members' lower bounds already sum above it.
    if (std::isfinite(group.upper) && Above(LowerOver(lower, in, true, named), group.upper)) {
      return Found(InfeasibleKind::GroupAgainstMembers, named);
    }
    named = {low};
    Sum members = UpperOver(upper, in, true, named);  // minus the members' upper limits
    // members holds minus the members' upper sum, so this asks whether those upper limits sum
    // below the group's lower limit.
    if (std::isfinite(group.lower) && Above(members, -group.lower)) {
      return Found(InfeasibleKind::GroupAgainstMembers, named);
    }
    named = {low};
    Sum rest = LowerOver(lower, in, false, named);
    // The group's lower limit plus every other security's lower bound must fit in one; a group
    // lower limit of 0.7 with outsiders' lower bounds of 0.4 totals 1.1 and fails.
    rest.Add(group.lower);
    if (std::isfinite(group.lower) && Above(rest, 1.0L)) {
      return Found(InfeasibleKind::GroupAgainstBudget, named);
    }
    named = {high};
    rest = UpperOver(upper, in, false, named);
    rest.Add(-group.upper);
    // The mirror test: the group's upper limit plus the outsiders' upper bounds below one cannot
    // fill the budget.
    if (std::isfinite(group.upper) && Above(rest, -1.0L)) {
      return Found(InfeasibleKind::GroupAgainstBudget, named);
    }
  }
  return std::nullopt;
}

// Two groups: disjoint ones whose lower (upper) limits with the rest's bounds exceed (miss)
// the budget, or one inside the other whose lower limit with the outer members' lower bounds
// exceeds the outer's upper limit (and the mirror case).
std::optional<Infeasibility> GroupPairs(const std::vector<Extended>& lower,
                                        const std::vector<Extended>& upper,
                                        const std::vector<WeightGroup>& groups) {
  const auto n = static_cast<std::uint32_t>(lower.size());
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    const std::vector<char> inG = Members(n, groups[g]);
    for (std::uint32_t h = 0; h < groups.size(); ++h) {
      if (h == g) continue;
      const std::vector<char> inH = Members(n, groups[h]);
      bool disjoint = true;
      bool inside = true;  // g inside h
      for (std::uint32_t j = 0; j < n; ++j) {
        // inside ends true only when every member of g is also in h; g is never tested against
        // itself because h == g is skipped.
        if (inG[j] != 0 && inH[j] != 0) disjoint = false;
        if (inG[j] != 0 && inH[j] == 0) inside = false;
      }
      std::vector<char> either(n, 0);
      std::vector<char> outer(n, 0);  // in h, not in g
      for (std::uint32_t j = 0; j < n; ++j) {
        either[j] = static_cast<char>(inG[j] != 0 || inH[j] != 0);
        outer[j] = static_cast<char>(inH[j] != 0 && inG[j] == 0);
      }
      // The disjoint test treats g and h alike, so g < h runs it once per pair.
      if (disjoint && g < h) {
        std::vector<LimitRef> named{{LimitKind::GroupLower, g}, {LimitKind::GroupLower, h}};
        // Both groups' lower limits plus the lower bounds of the securities in neither group must
        // fit in one.
        Sum sum = LowerOver(lower, either, false, named);
        sum.Add(groups[g].lower);
        sum.Add(groups[h].lower);
        if (Above(sum, 1.0L)) return Found(InfeasibleKind::GroupsConflict, named);
        named = {{LimitKind::GroupUpper, g}, {LimitKind::GroupUpper, h}};
        sum = UpperOver(upper, either, false, named);
        sum.Add(-groups[g].upper);
        sum.Add(-groups[h].upper);
        if (Above(sum, -1.0L)) return Found(InfeasibleKind::GroupsConflict, named);
      }
      if (inside) {
        std::vector<LimitRef> named{{LimitKind::GroupLower, g}, {LimitKind::GroupUpper, h}};
        // When g is nested in h, g's lower limit plus the lower bounds of h's other members all
        // count against h's upper limit.
        Sum sum = LowerOver(lower, outer, true, named);
        sum.Add(groups[g].lower);
        if (std::isfinite(groups[h].upper) && Above(sum, groups[h].upper)) {
          return Found(InfeasibleKind::GroupsConflict, named);
        }
        named = {{LimitKind::GroupUpper, g}, {LimitKind::GroupLower, h}};
        sum = UpperOver(upper, outer, true, named);
        sum.Add(-groups[g].upper);
        if (std::isfinite(groups[h].lower) && Above(sum, -groups[h].lower)) {
          return Found(InfeasibleKind::GroupsConflict, named);
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Infeasibility> FindContradiction(const std::vector<Extended>& lower,
                                               const std::vector<Extended>& upper,
                                               const std::vector<WeightGroup>& groups) {
  const auto n = static_cast<std::uint32_t>(lower.size());
  for (std::uint32_t j = 0; j < n; ++j) {
    if (lower[j] > upper[j]) {
      return Found(InfeasibleKind::BoundsCrossed,
                   {{LimitKind::SecurityLower, j}, {LimitKind::SecurityUpper, j}});
    }
  }
  const std::vector<char> none(n, 0);
  std::vector<LimitRef> named;
  // The all-zero pick with want false sums every security's lower bound, and named collects every
  // finite one.
  if (Above(LowerOver(lower, none, false, named), 1.0L)) {
    return Found(InfeasibleKind::LowerSumAboveOne, named);
  }
  named.clear();
  // Minus the upper sum above -1 means the upper limits sum below one, so no weights can reach the
  // budget.
  if (Above(UpperOver(upper, none, false, named), -1.0L)) {
    return Found(InfeasibleKind::UpperSumBelowOne, named);
  }
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    if (groups[g].lower > groups[g].upper) {
      return Found(InfeasibleKind::GroupLimitsCrossed,
                   {{LimitKind::GroupLower, g}, {LimitKind::GroupUpper, g}});
    }
  }
  if (auto found = AgainstMembersAndBudget(lower, upper, groups)) return found;
  return GroupPairs(lower, upper, groups);
}

}  // namespace kelvora
