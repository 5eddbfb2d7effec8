#pragma once

#include <limits>

namespace kelvora {

// Every value of the calculation is an 80-bit x87 extended value with a 64-bit significand.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the 80-bit x87 format with a 64-bit significand");

}  // namespace kelvora
