#include "FloatConvert.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "DecimalSeparator.h"
#include "Exceptions.h"
#include "ShortDecimal.h"

namespace kelvora {
namespace {

// ---- Parsing ------------------------------------------------------------------------------

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Moves `pos` past a run of digits and returns them.
std::string_view TakeDigits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

bool TakeChar(std::string_view text, std::size_t& pos, char wanted) {
  if (pos >= text.size() || text[pos] != wanted) return false;
  ++pos;
  return true;
}

bool TakeSign(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    out += text[pos++];
    return true;
  }
  return false;
}

// Checks the grammar ourselves, because strtold would also take inf, nan, hex and
// leading whitespace of any kind. Returns the number in the C locale's spelling, with the
// digits that strtold requires around the point, or nothing when the text is not a number.
std::optional<std::string> ToCLocaleSpelling(std::string_view text, char separator) {
  std::string spelling;
  std::size_t pos = 0;
  TakeSign(text, pos, spelling);
  const std::string_view integerDigits = TakeDigits(text, pos);
  const bool hasSeparator = TakeChar(text, pos, separator);
  const std::string_view fractionDigits = hasSeparator ? TakeDigits(text, pos) : "";
  if (integerDigits.empty() && !hasSeparator) return std::nullopt;
  spelling.append(integerDigits.empty() ? "0" : integerDigits);
  spelling.append(".").append(fractionDigits.empty() ? "0" : fractionDigits);
  if (TakeChar(text, pos, 'E') || TakeChar(text, pos, 'e')) {
    spelling += 'e';
    TakeSign(text, pos, spelling);
    const std::string_view exponentDigits = TakeDigits(text, pos);
    if (exponentDigits.empty()) return std::nullopt;
    spelling.append(exponentDigits);
  }
  if (pos != text.size()) return std::nullopt;
  return spelling;
}

// The "C" locale object of the C library, which newlocale hands out without allocating.
locale_t CLocale() {
  static const locale_t kLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return kLocale;
}

[[noreturn]] void ThrowNotANumber(std::string_view text) {
  throw EConvertError("«" + std::string(text) + "» не является числом");
}

[[noreturn]] void ThrowOutOfRange(std::string_view text) {
  throw EConvertError("Число «" + std::string(text) + "» вне допустимого диапазона");
}

// ---- Formatting ---------------------------------------------------------------------------

// The significant digits d1d2... of a positive value (d1 not zero) and the exponent E with
// value = 0.d1d2... * 10^E.
struct TDecimalDigits {
  std::string digits;
  int exponent = 0;
};

// Enough digits after the first for printf to write the value exactly: a long double is
// m * 2^(e - 64) with a 64-bit m, which has at most 64 - e fraction digits and, for e > 0,
// at most e * log10(2) + 1 integer digits. Ordinary values need about 70 digits, the
// smallest denormals some 16500.
int ExactPrecision(Extended magnitude) {
  int binaryExponent = 0;
  static_cast<void>(std::frexp(magnitude, &binaryExponent));
  constexpr int kSignificandBits = std::numeric_limits<Extended>::digits;
  const int fractionDigits = std::max(0, kSignificandBits - binaryExponent);
  const int integerDigits = std::max(1, binaryExponent * 30103 / 100000 + 1);
  return integerDigits + fractionDigits;
}

// Exact digits of a finite positive value. The decision to round must be made on the exact
// value: printf's own rounding is half-even on ties (2^-15 would lose its last 5) and
// rounding twice can carry a 4 into a 5.
TDecimalDigits ExactDigits(Extended magnitude) {
  const int precision = ExactPrecision(magnitude);
  std::string text(static_cast<std::size_t>(precision) + 64, '\0');
  const int length = std::snprintf(text.data(), text.size(), "%.*Le", precision, magnitude);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  // The radix that printf writes belongs to the process locale; skip whatever it is.
  const std::size_t exponentMark = text.find('e');
  TDecimalDigits result;
  std::copy_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(exponentMark),
               std::back_inserter(result.digits), IsDigit);
  result.exponent = std::atoi(text.c_str() + exponentMark + 1) + 1;
  return result;
}

void RemoveTrailingZeros(std::string& digits) {
  digits.erase(digits.find_last_not_of('0') + 1);
}

// Keeps `count` digits, rounding half up: a dropped digit of 5 or more adds one to the last
// kept digit; 9.99... carries into the next power of ten.
void RoundHalfUp(TDecimalDigits& value, int count) {
  const auto kept = static_cast<std::size_t>(count);
  const bool roundUp = value.digits.size() > kept && value.digits[kept] >= '5';
  if (value.digits.size() > kept) value.digits.resize(kept);
  if (roundUp) {
    std::size_t i = kept;
    while (i > 0 && value.digits[i - 1] == '9') value.digits[--i] = '0';
    if (i == 0) {
      value.digits.insert(value.digits.begin(), '1');
      value.digits.pop_back();
      ++value.exponent;
    } else {
      ++value.digits[i - 1];
    }
  }
  RemoveTrailingZeros(value.digits);
}

std::string FixedNotation(const TDecimalDigits& value, char separator) {
  if (value.exponent <= 0) {
    return "0" + std::string(1, separator) +
           std::string(static_cast<std::size_t>(-value.exponent), '0') + value.digits;
  }
  const auto integerCount = static_cast<std::size_t>(value.exponent);
  std::string text = value.digits.substr(0, integerCount);
  text.resize(integerCount, '0');
  if (value.digits.size() > integerCount) {
    text += separator;
    text += value.digits.substr(integerCount);
  }
  return text;
}

std::string ScientificNotation(const TDecimalDigits& value, int exponentDigits, char separator) {
  std::string text(1, value.digits[0]);
  if (value.digits.size() > 1) {
    text += separator;
    text += value.digits.substr(1);
  }
  const int exponent = value.exponent - 1;
  std::string written = std::to_string(std::abs(exponent));
  if (written.size() < static_cast<std::size_t>(exponentDigits)) {
    written.insert(0, static_cast<std::size_t>(exponentDigits) - written.size(), '0');
  }
  return text + "E" + (exponent < 0 ? "-" : "") + written;
}

// A long double holds 18 significant decimal digits at most; the exponent has at most four.
constexpr int kMaxPrecision = 18;
constexpr int kMaxExponentDigits = 4;

}  // namespace

TFloatText ParseFloat(std::string_view text, char separator, Extended& value) {
  const std::string_view trimmed = TrimSpaces(text);
  if (const std::optional<Extended> quick = ReadShortDecimal(trimmed, separator)) {
    value = *quick;
    return TFloatText::Number;
  }
  const std::optional<std::string> spelling = ToCLocaleSpelling(trimmed, separator);
  if (!spelling) return TFloatText::NotANumber;
  char* end = nullptr;
  const Extended read = strtold_l(spelling->c_str(), &end, CLocale());
  if (end != spelling->c_str() + spelling->size()) return TFloatText::NotANumber;
  // Underflow quietly gives the nearest denormal or zero; only overflow is an error.
  if (std::isinf(read)) return TFloatText::OutOfRange;
  value = read;
  return TFloatText::Number;
}

Extended StrToFloat(std::string_view text, char separator) {
  Extended value = 0;
  switch (ParseFloat(text, separator, value)) {
    case TFloatText::Number:
      return value;
    case TFloatText::OutOfRange:
      ThrowOutOfRange(text);
    case TFloatText::NotANumber:
      break;
  }
  ThrowNotANumber(text);
}

Extended StrToFloat(std::string_view text) {
  return StrToFloat(text, DecimalSeparator());
}

std::string FloatToStrF(Extended value, TFloatFormat /*format*/, int precision, int digits,
                        char separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  precision = std::clamp(precision, 1, kMaxPrecision);
  digits = std::clamp(digits, 0, kMaxExponentDigits);
  TDecimalDigits decimal = ExactDigits(std::fabs(value));
  RoundHalfUp(decimal, precision);
  const std::string sign = value < 0 ? "-" : "";
  if (decimal.exponent < -3 || decimal.exponent > precision) {
    return sign + ScientificNotation(decimal, digits, separator);
  }
  return sign + FixedNotation(decimal, separator);
}

std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, DecimalSeparator());
}

}  // namespace kelvora
