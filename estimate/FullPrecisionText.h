#pragma once

// Numbers written so that reading them back gives the same long double.

#include <string>

#include "platform/Extended.h"

namespace kelvora {

// Returns: the shortest text that StrToFloat(text, separator) reads back as exactly `value`
// ("0.000123", "1.5e-07", "-2"), with `separator` as its decimal mark.
// Expects: a finite value.
std::string FullPrecisionText(Extended value, char separator);

}  // namespace kelvora
