/*
 * Checks that StrToFloat reads decimal text with a caller-chosen separator into Extended exactly,
 * and throws EConvertError for anything else. Every row is written with ',' where the separator
 * goes, and WithSeparator rewrites it, so each row runs once per separator. The parameterised
 * suites combine the separator with the rows and name each test by SeparatorName followed by the
 * row name. Plain tests cover precision beyond double, refusal of the other separator, the sign of
 * a bare separator, the overflow bound and the exact error message.
 */
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"

namespace kelvora {
namespace {

// In the row texts ',' stands for the separator under test.
std::string WithSeparator(std::string text, char separator) {
  // Works on the by-value copy. With ',' as separator the text comes back unchanged, and with '.'
  // a row such as "1,2,3" becomes "1.2.3", so TwoSeparators stays invalid for both.
  for (char& c : text) {
    if (c == ',') c = separator;
  }
  return text;
}

// Any separator other than ',' is named Point, and only ',' and '.' are ever passed. The prefix
// keeps generated names unique per separator, e.g. CommaFraction and PointFraction.
std::string SeparatorName(char separator) {
  return separator == ',' ? "Comma" : "Point";
}

// name is appended to the generated test name, so it must stay letters only for gtest to accept
// it.
struct ValidRow {
  const char* name;
  const char* text;
  // Compared with EXPECT_EQ, so this must be the exact value the text rounds to, not an
  // approximation.
  Extended expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ValidRow& row, std::ostream* out) {
  *out << row.name;
}

// Underflow yields 0 here, but overflow throws (see OverflowIsOutOfRange). A zero mantissa accepts
// an exponent too long for any integer type.
const ValidRow kValidRows[] = {
    {"Integer", "42", 42},
    {"Fraction", "0,25", 0.25L},
    {"Plus", "+1,5", 1.5L},
    {"Minus", "-1,5", -1.5L},
    {"SurroundingSpaces", "  3,5  ", 3.5L},
    {"MaskWithLeadingBlank", " 5,50000", 5.5L},
    {"MaskWithSignAndNoIntegerDigits", "-,25000", -0.25L},
    {"SeparatorAlone", ",", 0},
    {"SignAndSeparatorAlone", "-,", 0},
    {"NoFractionDigits", "5,", 5},
    {"ExponentUpper", "1,5E3", 1500},
    {"ExponentLower", "1,5e3", 1500},
    {"ExponentMinus", "25E-2", 0.25L},
    {"ExponentPlus", "2,5E+2", 250},
    {"SeparatorThenExponent", ",E5", 0},
    {"ZeroWithHugeExponent", "0E999999999999", 0},
    {"ManyDigits", "123456789012345678901234567890", 123456789012345678901234567890.0L},
    {"LargestValue", "1,18973149535723176502E4932", LDBL_MAX},
    {"SmallestDenormal", "3,6451995318824746025E-4951",
     std::numeric_limits<Extended>::denorm_min()},
    {"UnderflowsToZero", "1E-5000", 0},
};

// The tuple order is (separator, row), which both the structured binding and the name generator
// rely on.
class StrToFloatValid : public ::testing::TestWithParam<std::tuple<char, ValidRow>> {};

TEST_P(StrToFloatValid, ReadsTheNearestValue) {
  const auto& [separator, row] = GetParam();
  EXPECT_EQ(StrToFloat(WithSeparator(row.text, separator), separator), row.expected);
}

// 2 separators times 20 rows gives 40 tests.
INSTANTIATE_TEST_SUITE_P(Rows, StrToFloatValid,
                         ::testing::Combine(::testing::Values(',', '.'),
                                            ::testing::ValuesIn(kValidRows)),
                         [](const auto& named) {
                           return SeparatorName(std::get<0>(named.param)) +
                                  std::get<1>(named.param).name;
                         });

struct InvalidRow {
  const char* name;
  // A string_view so EmbeddedNul keeps its second byte. A const char* would end the text at the
  // NUL.
  std::string_view text;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const InvalidRow& row, std::ostream* out) {
  *out << row.name;
}

// Only spaces count as surrounding blanks, so Tab is refused. Letters, hex forms and special
// values such as infinity and NaN are all rejected, unlike std::strtold.
const InvalidRow kInvalidRows[] = {
    {"Empty", ""},
    {"OnlySpaces", "   "},
    {"OnlySign", "-"},
    {"ExponentWithoutMantissa", "E5"},
    {"ExponentWithoutDigits", "1E"},
    {"ExponentSignWithoutDigits", "1E+"},
    {"FractionalExponent", "1E5,5"},
    {"TwoSeparators", "1,2,3"},
    {"TwoSigns", "+-1"},
    {"SpaceInside", "1 000"},
    {"SpaceAfterSign", "- 1"},
    {"Tab", "\t1"},
    {"TrailingLetter", "1,5x"},
    {"Inf", "inf"},
    {"Infinity", "INFINITY"},
    {"Nan", "NaN"},
    {"Hex", "0x1A"},
    {"HexFloat", "0x1p3"},
    {"NonAsciiDigit", "\xd9\xa1"},
    {"EmbeddedNul", std::string_view("1\0", 2)},
};

class StrToFloatInvalid : public ::testing::TestWithParam<std::tuple<char, InvalidRow>> {};

TEST_P(StrToFloatInvalid, RaisesConvertError) {
  const auto& [separator, row] = GetParam();
  // Building from row.text keeps its size, so the embedded NUL reaches StrToFloat.
  const std::string text = WithSeparator(std::string(row.text), separator);
  // Any other exception type, or none, fails the test.
  EXPECT_THROW(StrToFloat(text, separator), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(Rows, StrToFloatInvalid,
                         ::testing::Combine(::testing::Values(',', '.'),
                                            ::testing::ValuesIn(kInvalidRows)),
                         [](const auto& named) {
                           return SeparatorName(std::get<0>(named.param)) +
                                  std::get<1>(named.param).name;
                         });

TEST(StrToFloat, ReadsThroughLongDoubleNotDouble) {
  // 0.1 rounds differently in 64 and 53 significand bits; a detour through double shows.
  EXPECT_EQ(StrToFloat("0,1", ','), 0.1L);
  // The double 0.1 widened to long double differs from the long double literal, so equality here
  // would mean the text went through double.
  EXPECT_NE(StrToFloat("0,1", ','), static_cast<Extended>(0.1));
  EXPECT_EQ(StrToFloat("2,3456789012345678901", ','), 2.3456789012345678901L);
}

TEST(StrToFloat, RefusesTheOtherSeparator) {
  // Each call accepts only its own separator. The other one is just an invalid character.
  EXPECT_THROW(StrToFloat("1.5", ','), EConvertError);
  EXPECT_THROW(StrToFloat("1,5", '.'), EConvertError);
}

TEST(StrToFloat, SeparatorAloneKeepsItsSign) {
  // The valid row "-," compares equal to 0 whatever its sign, so signbit is needed to see the
  // negative zero.
  EXPECT_TRUE(std::signbit(StrToFloat("-,", ',')));
  EXPECT_FALSE(std::signbit(StrToFloat(",", ',')));
}

TEST(StrToFloat, OverflowIsOutOfRange) {
  // LDBL_MAX is 1,18973…E4932, so 1,2E4932 is just over it while 1,1E4932 below is still read.
  for (const char* text : {"1E4933", "-1E4933", "1,2E99999999999999999999", "1,2E4932"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(StrToFloat(text, ','), EConvertError);
  }
  EXPECT_EQ(StrToFloat("1,1E4932", ','), 1.1E4932L);
}

TEST(StrToFloat, MessageQuotesTheText) {
  try {
    StrToFloat("abc", ',');
    // Reached only when no exception was thrown.
    FAIL() << "no exception";
  } catch (const EConvertError& error) {
    // The text is compared byte for byte, so any change to the wording or quote marks breaks it.
    EXPECT_STREQ(error.what(), "«abc» не является числом");
  }
}

}  // namespace
}  // namespace kelvora
