#pragma once

#include <string>

#include "calc/LongOnlyFrontier.h"

namespace kelvora {

// Expects a solved frontier. Returns its corners by increasing return, one line each: the
// return, the risk, then the N weights, separated by tabs and ended by a newline; every number
// in the general format with `precision` significant digits (held within 1..18) and
// `separator` as the decimal separator. An unsolved frontier gives an empty text.
std::string FrontierTsv(const TLongOnlyFrontier& frontier, char separator, int precision = 18);

}  // namespace kelvora
