/*
 * Reads the plain decimal texts in one pass. The digits gather into a 64-bit integer mantissa and
 * a power of ten, and the value is one multiply or divide by an exact power from the table. A text
 * outside that shape or range gives nothing.
 */
#include "platform/ShortDecimal.h"

#include <cstdint>

namespace kelvora {

namespace {

constexpr int kMaxDigits = 19;  // 10^19 - 1 < 2^64
constexpr int kMaxPower = 27;   // 5^27 < 2^64: 10^27 is exact in a long double
constexpr int kMaxExponent = 9999;

// 10^0 .. 10^27, each exact.
constexpr Extended kPowers[kMaxPower + 1] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                             1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                             1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                             1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Extended> ReadShortDecimal(std::string_view text, char separator) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  bool negative = false;
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::uint64_t mantissa = 0;
  int significant = 0;
  int scale = 0;  // the power of ten the digits stand at
  const std::size_t integerStart = pos;
  for (; pos < size && IsDigit(text[pos]); ++pos) {
    // Leading zeros are skipped and not counted, so "000123" has three significant digits; only
    // the first nonzero digit and those after it count toward the 19.
    if (mantissa == 0 && text[pos] == '0') continue;
    if (++significant > kMaxDigits) return std::nullopt;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[pos] - '0');
  }
  if (pos == integerStart) return std::nullopt;  // ".5", "-", "": the full reader's
  if (pos < size && text[pos] == separator) {
    for (++pos; pos < size && IsDigit(text[pos]); ++pos) {
      // Every fraction digit lowers the scale, zeros before the first nonzero one too: "0.05"
      // gives mantissa 5 and scale -2.
      --scale;
      if (mantissa == 0 && text[pos] == '0') continue;
      if (++significant > kMaxDigits) return std::nullopt;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    }
  }
  if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) negativeExponent = text[pos++] == '-';
    const std::size_t exponentStart = pos;
    int exponent = 0;
    for (; pos < size && IsDigit(text[pos]); ++pos) {
      exponent = exponent * 10 + (text[pos] - '0');
      // Checking after each digit keeps the int from overflowing on a long exponent.
      if (exponent > kMaxExponent) return std::nullopt;
    }
    if (pos == exponentStart) return std::nullopt;
    scale += negativeExponent ? -exponent : exponent;
  }
  if (pos != size) return std::nullopt;
  // Zero keeps its sign whatever the exponent and is returned before the range check, so "-0e99"
  // reads as -0.
  if (mantissa == 0) return negative ? -0.0L : 0.0L;
  // For "1.5e30" the mantissa is 15 and the scale 29, outside ±27, so nothing is returned.
  if (scale < -kMaxPower || scale > kMaxPower) return std::nullopt;
  const auto digits = static_cast<Extended>(mantissa);
  const Extended value = scale >= 0 ? digits * kPowers[scale] : digits / kPowers[-scale];
  return negative ? -value : value;
}

}  // namespace kelvora
