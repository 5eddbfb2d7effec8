#pragma once

// The lines of prices and lot sizes in the text format, after the covariance grid:
//   price p1 ... pN
//   lot l1 ... lN
// each at most once, in either order; fields split as every line of the format (an empty
// field between ';' is a value not given).

#include <ostream>
#include <string_view>

#include "problem/ProblemLineReader.h"
#include "problem/ProblemOrder.h"

namespace kelvora {

inline constexpr std::string_view kPriceKeyword = "price";
inline constexpr std::string_view kLotKeyword = "lot";

// True when the line's first field is one of the keywords.
bool IsOrderLine(std::string_view text);

// Keeps the line's N values in `order`. Fails: EProblemFileError naming the line when the
// count of values is not `count` or the keyword's line came before.
void ReadOrderLine(const TProblemLine& line, int count, ProblemOrder& order,
                   ProblemOrderLines& lines);

// Writes the lines the problem has (none for an empty order).
void WriteOrderLines(const ProblemOrder& order, std::ostream& out);

}  // namespace kelvora
