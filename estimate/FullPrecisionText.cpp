#include "estimate/FullPrecisionText.h"

#include <algorithm>
#include <charconv>

namespace kelvora {

std::string FullPrecisionText(Extended value, char separator) {
  // Enough for the longest shortest form of an 80-bit value: sign, 21 digits, point, exponent.
  char buffer[64];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, written.ptr);
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

}  // namespace kelvora
