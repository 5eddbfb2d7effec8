#pragma once

// The weight limits in the text format: optional keyword lines after the covariance grid,
//   min l1 .. lN
//   max u1 .. uN
//   group NAME LOWER UPPER k1 k2 ..
// each limit a number or `-` for none, NAME in double quotes when it holds blanks, a quote or
// a ';' (a quote inside doubled), k the securities' numbers from 1. With ';' on the line the
// fields split at ';' as elsewhere in the format.

#include <ostream>
#include <string_view>

#include "problem/ProblemLimits.h"
#include "problem/ProblemLineReader.h"

namespace kelvora {

// Whether the line's first word is one of the limit keywords.
bool IsLimitLine(std::string_view text);

// Expects: IsLimitLine(line.text); `count` securities.
// Adds the line's limits to `limits` and its number to `lines`.
// Fails: EProblemFileError naming the line and the field: a second `min` or `max` line, a
// field count other than N (or too few for a group), a limit that is neither a number nor
// `-`, a group without a name or members, a name used twice, a member that is not a number
// from 1 to N or is given twice.
void ReadLimitLine(const TProblemLine& line, int count, ProblemLimits& limits,
                   ProblemLimitLines& lines);

// Writes the limit lines (nothing for a problem without limits).
void WriteLimitLines(const ProblemLimits& limits, std::ostream& out);

}  // namespace kelvora
