#pragma once

// The common decimal number read without strtold: a sign, at most 19 significant digits and a
// power of ten within 10^27 either way. Its digits make an integer M below 2^64 and 10^k is
// exact in a 64-bit significand (5^27 < 2^64), so M * 10^k or M / 10^k is one correctly
// rounded operation on exact operands: the very value strtold gives, under the same rounding
// mode, several times faster. Anything else is left to strtold.

#include <optional>
#include <string_view>

#include "platform/Extended.h"

namespace kelvora {

// Expects: `text` without surrounding spaces; `separator` the decimal mark.
// Returns: the value of [+-]digits[separator digits][(e|E)[+-]digits] when its significant
// digits and power of ten are in that range; nothing otherwise (also for texts that are no
// number at all), so that the full reader decides.
std::optional<Extended> ReadShortDecimal(std::string_view text, char separator);

}  // namespace kelvora
