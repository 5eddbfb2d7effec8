// The short decimal reader against strtold: on texts of every shape it takes, the very bits;
// on the ones it must leave to strtold, nothing, and ParseFloat still gives strtold's value.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "platform/FloatConvert.h"
#include "platform/ShortDecimal.h"

namespace kelvora {
namespace {

// strtold's value of `text` with its decimal mark `separator` spelt as a point.
Extended Reference(std::string text, char separator) {
  for (char& c : text) {
    if (c == separator) c = '.';
  }
  return std::strtold(text.c_str(), nullptr);
}

bool SameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

std::string Digits(std::mt19937_64& random, int count) {
  std::string digits;
  for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

// [sign] integer [mark fraction] [e [sign] exponent], with up to 19 significant digits in
// all and a power of ten the reader takes: leading zeros, trailing zeros, ties halfway
// between neighbours (long digit strings), powers of ten at the edges.
std::string ShortText(std::mt19937_64& random, char separator) {
  const int total = 1 + static_cast<int>(random() % 19);
  const int integer = 1 + static_cast<int>(random() % total);
  std::string text;
  const int sign = static_cast<int>(random() % 3);
  if (sign > 0) text += sign == 1 ? '-' : '+';
  if (random() % 4 == 0) text += std::string(random() % 3, '0');
  std::string digits = Digits(random, total);
  if (digits[0] == '0') digits[0] = '1';
  text += digits.substr(0, integer);
  const int fraction = total - integer;
  if (fraction > 0 || random() % 4 == 0) text += separator + digits.substr(integer);
  // The digits end at the power of ten exponent - fraction, which the reader keeps within
  // 10^+-27.
  const int low = fraction - 27;
  const int high = fraction + 27;
  if (random() % 3 != 0) {
    const int exponent = low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    text += random() % 2 == 0 ? 'e' : 'E';
    if (exponent >= 0 && random() % 2 == 0) text += '+';
    text += std::to_string(exponent);
  }
  return text;
}

TEST(ShortDecimalTest, GivesStrtoldsBitsOnGeneratedTexts) {
  std::mt19937_64 random(20261217);
  for (const char separator : {'.', ','}) {
    for (int k = 0; k < 200000; ++k) {
      const std::string text = ShortText(random, separator);
      const std::optional<Extended> quick = ReadShortDecimal(text, separator);
      ASSERT_TRUE(quick.has_value()) << text;
      ASSERT_TRUE(SameBits(*quick, Reference(text, separator))) << text;
    }
  }
}

TEST(ShortDecimalTest, LeavesTheRestToStrtold) {
  const struct {
    const char* text;
    bool taken;
  } cases[] = {
      {"9999999999999999999", true},           // 19 digits: the largest integer taken
      {"18446744073709551615", false},         // 20 digits
      {"0.00000000000000000000000001", true},  // 10^-26
      {"1e27", true},
      {"1e28", false},
      {"123456789e-27", true},
      {"1e-28", false},
      {"1.0000000000000000000", false},  // 20 significant digits, zeros included
      {"000000000000000000000001.5", true},
      {"-0.0", true},
      {"0e99999", false},
      {".5", false},
      {"5.", true},
      {"1e", false},
      {"1e+", false},
      {"+", false},
      {"1.2.3", false},
      {"0x10", false},
      {"inf", false},
  };
  for (const auto& c : cases) {
    const std::optional<Extended> quick = ReadShortDecimal(c.text, '.');
    EXPECT_EQ(quick.has_value(), c.taken) << c.text;
    if (quick) {
      EXPECT_TRUE(SameBits(*quick, Reference(c.text, '.'))) << c.text;
    }
    Extended value = 0;
    if (ParseFloat(c.text, '.', value) == TFloatText::Number) {
      EXPECT_TRUE(SameBits(value, Reference(c.text, '.'))) << c.text;
    }
  }
}

}  // namespace
}  // namespace kelvora
