#pragma once

// How every computed number is shown: the general format, 10 significant digits, exponent
// digits 0, as in the weights list and the minimum risk.

#include <string>

#include "platform/Extended.h"

namespace kelvora {

inline constexpr int kResultPrecision = 10;
inline constexpr int kResultDigits = 0;

// With the locale's separator, read at this call.
std::string ResultNumberText(Extended value);
std::string ResultNumberText(Extended value, char separator);

}  // namespace kelvora
