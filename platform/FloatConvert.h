#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Extended.h"

namespace kelvora {

// Text to number. Accepts, between optional leading and trailing spaces: an optional sign,
// digits, optionally the separator and fraction digits, optionally an exponent (E or e, an
// optional sign, digits). At least one digit or the separator must be present; the separator
// alone reads 0. Returns the nearest long double.
// Throws EConvertError for an empty text, inf, nan, hex, any other character, or a value
// whose magnitude exceeds the long double range; the message quotes the text. Values too
// small for the range read as the nearest denormal or zero.
Extended StrToFloat(std::string_view text, char separator);
// The same with the locale's separator, read at this call.
Extended StrToFloat(std::string_view text);

// How a text reads as a number, for callers that name the fault in their own words.
enum class TFloatText : std::uint8_t { Number, NotANumber, OutOfRange };
// StrToFloat without the exception: sets `value` only for a number.
TFloatText ParseFloat(std::string_view text, char separator, Extended& value);

// The one float format the program uses.
enum class TFloatFormat : std::uint8_t { ffGeneral };

// Number to text in the general format: rounded half up (on the exact value) to `precision`
// significant digits, trailing zeros removed; fixed notation for magnitudes from 1E-4 up to
// but not including 10^precision, scientific otherwise ("5E-5", "1,5E12"); exponent written
// with at least `digits` digits. Zero of either sign gives "0"; "INF", "-INF", "NAN".
// `precision` is held within 1..18 (all a long double carries) and `digits` within 0..4.
std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits,
                        char separator);
// The same with the locale's separator, read at this call.
std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);

}  // namespace kelvora
