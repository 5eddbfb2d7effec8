#pragma once

// The limits the «Ограничения» dialog holds, checked as the user types: their texts read as
// numbers, the groups' member lists read, and then whether any portfolio meets them all. The
// verdict holds codes and numbers; LimitsText makes the words.

#include <cstdint>
#include <string>
#include <vector>

#include "calc/ConstrainedFrontier.h"
#include "calc/WeightLimits.h"
#include "problem/ProblemLimits.h"

namespace kelvora {

// A group's members as a person lists them: numbers and ranges «1-3, 7», split at commas,
// semicolons or blanks. Each member once, in the order written.
struct MemberList {
  enum class Status : std::uint8_t { Read, NotUnderstood, OutOfRange };
  Status status = Status::Read;
  std::vector<int> members;
  std::string bad;  // the piece not understood, or the number out of range
};

// Expects: `count` securities. Reads `text`; an empty text is an empty list.
MemberList ReadMemberList(const std::string& text, int count);

// The compact list of `members` («1-3, 7»), ranges for three or more in a row.
std::string MemberListText(std::vector<int> members);

struct LimitsVerdict {
  enum class Status : std::uint8_t {
    Compatible,
    NotANumber,     // `limit`'s text is no number
    NoMembers,      // group `limit.index` has no members
    Invalid,        // the solver refused `limit` itself
    Contradictory,  // no portfolio meets them all: `infeasibility` says why
  };
  Status status = Status::Compatible;
  LimitRef limit;
  std::string text;  // for NotANumber: the text
  Infeasibility infeasibility;
};

// The limits as numbers (an empty text: none), or the first text that is no number.
struct LimitValues {
  WeightLimits limits;
  bool read = true;
  LimitRef bad;
  std::string badText;
};
LimitValues ReadLimitValues(const ProblemLimits& limits, int count, char separator);

// Expects: `limits` of `count` securities (lists empty or of count texts). The solver's own
// check on a problem of its own (unit covariances, so any feasible set of limits solves).
LimitsVerdict CheckLimits(const ProblemLimits& limits, int count, char separator);

}  // namespace kelvora
