/*
 * Reads one field of a file or pasted table as a number. It strips the blanks around the field and
 * rejects a mantissa without a digit. It then rewrites every ',', '.' or `separator` mark as
 * `separator`, rejects more than one mark, and leaves the rest to ParseFloat.
 */
#include "platform/NumberText.h"

#include <algorithm>

namespace kelvora {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsMark(char c, char separator) {
  return c == ',' || c == '.' || c == separator;
}

}  // namespace

TWrittenNumber ReadWrittenNumber(std::string_view field, char separator) {
  TWrittenNumber number;
  const std::string_view text = WithoutBlanks(field);
  // Plain loops: find_first_of searches its set once for every byte of the field, and a
  // price history reads hundreds of thousands of fields.
  std::size_t exponent = 0;
  while (exponent < text.size() && text[exponent] != 'e' && text[exponent] != 'E') ++exponent;
  // The mantissa ends at the first E or e, so "e5" or "-.E2" has no digit there and stays
  // NotANumber without any call to ParseFloat.
  const std::string_view mantissa = text.substr(0, exponent);
  if (std::none_of(mantissa.begin(), mantissa.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return number;
  std::string written(text);
  std::size_t marks = 0;
  for (char& c : written) {
    if (!IsMark(c, separator)) continue;
    ++marks;
    c = separator;
  }
  // Two marks, as in "1.234,5", give NotANumber, since the decimal mark cannot be told from a
  // group mark.
  if (marks > 1) return number;
  Extended value = 0;
  number.status = ParseFloat(written, separator, value);
  if (number.status != TFloatText::Number) return number;
  number.text = std::move(written);
  number.value = value;
  return number;
}

}  // namespace kelvora
