/*
 * Checks FloatToStrF's general format on a table of rows, each written once with a comma and once
 * with a point. The rows pin fixed notation from 0.0001 up to below 10^precision after rounding,
 * scientific otherwise, and dropped trailing zeros. They also pin ties rounded away from zero,
 * INF, -INF and NAN for special values (sign dropped on NaN), and 0 for negative zero. A separate
 * test varies precision and exponent width.
 */
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/FloatConvert.h"

namespace kelvora {
namespace {

constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kNan = std::numeric_limits<Extended>::quiet_NaN();

// The program's one format: general, 10 significant digits, no minimum exponent width.
std::string Format(Extended value, char separator = ',') {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 10, 0, separator);
}

struct FormatRow {
  const char* name;
  Extended value;
  const char* expected;  // written with the comma separator
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const FormatRow& row, std::ostream* out) {
  *out << row.name;
}

// Rounding is done before notation is chosen. 0.00009999999999 stays below 0.0001 and goes
// scientific, while 0.0000999999999996 rounds to 0.0001 and becomes fixed. 9999999999.5 carries to
// 10^10 and turns scientific, whereas 999999999.96875 carries only to 10^9 and stays fixed. 2^-15
// = 3.0517578125E-5 has an 11th digit of exactly 5, and it rounds up to ...813, not to the even
// ...812.
const FormatRow kFormatRows[] = {
    {"Zero", 0.0L, "0"},
    {"NegativeZero", -0.0L, "0"},
    {"One", 1.0L, "1"},
    {"Quarter", 0.25L, "0,25"},
    {"TwoThirdsRoundsUp", 2.0L / 3.0L, "0,6666666667"},
    {"OneTenth", 0.1L, "0,1"},
    {"Pi", 3.14159265358979323846L, "3,141592654"},
    {"TrailingZerosDropped", 1234.5L, "1234,5"},
    {"IntegerWithZeros", 1000.0L, "1000"},
    {"FixedWithLeadingZeros", 0.000123456789L, "0,000123456789"},
    {"SmallestFixed", 0.0001L, "0,0001"},
    {"JustBelowFixed", 0.00009999999999L, "9,999999999E-5"},
    {"RoundsUpIntoFixed", 0.0000999999999996L, "0,0001"},
    {"SmallScientific", 0.00005L, "5E-5"},
    {"TieRoundsUpNotToEven", 0.000030517578125L, "3,051757813E-5"},  // 2^-15, exact
    {"IntegerTieRoundsUp", 12345678905.0L, "1,234567891E10"},
    {"LargestFixed", 9999999999.0L, "9999999999"},
    {"TenToTheTen", 1E10L, "1E10"},
    {"CarryIntoTenToTheTen", 9999999999.5L, "1E10"},
    {"CarryStaysFixed", 999999999.96875L, "1000000000"},
    {"LargeScientific", 1.5E12L, "1,5E12"},
    {"LargeRoundsDown", 123456789012.0L, "1,23456789E11"},
    {"LargeRoundsUp", 123456789062.0L, "1,234567891E11"},
    {"HundredthPower", 1E100L, "1E100"},
    {"Negative", -0.25L, "-0,25"},
    {"NegativeScientific", -0.00005L, "-5E-5"},
    {"NegativeCarry", -9999999999.5L, "-1E10"},
    {"Infinity", kInf, "INF"},
    {"NegativeInfinity", -kInf, "-INF"},
    {"Nan", kNan, "NAN"},
    {"NegativeNan", -kNan, "NAN"},
    {"SmallestDenormal", std::numeric_limits<Extended>::denorm_min(), "3,645199532E-4951"},
    {"SmallestNormal", LDBL_MIN, "3,362103143E-4932"},
    {"Largest", LDBL_MAX, "1,189731495E4932"},
};

class FloatToStrFRows : public ::testing::TestWithParam<FormatRow> {};

TEST_P(FloatToStrFRows, WritesGeneralFormat) {
  EXPECT_EQ(Format(GetParam().value), GetParam().expected);
}

// Every expected text uses the comma only as the decimal mark, so swapping commas for points gives
// the point-separated text.
TEST_P(FloatToStrFRows, PointSeparatorOnlyChangesTheSeparator) {
  std::string expected = GetParam().expected;
  for (char& c : expected) {
    if (c == ',') c = '.';
  }
  EXPECT_EQ(Format(GetParam().value, '.'), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FloatToStrFRows, ::testing::ValuesIn(kFormatRows),
                         [](const auto& named) { return std::string(named.param.name); });

// The fourth argument pads the exponent with zeros to at least that many digits, after its sign:
// E-5 becomes E-05 and E12 becomes E012. A width below the digits needed changes nothing.
TEST(FloatToStrF, PrecisionAndExponentDigits) {
  const auto format = [](Extended value, int precision, int digits) {
    return FloatToStrF(value, TFloatFormat::ffGeneral, precision, digits, ',');
  };
  EXPECT_EQ(format(0.00005L, 10, 2), "5E-05");
  EXPECT_EQ(format(1.5E12L, 10, 3), "1,5E012");
  EXPECT_EQ(format(1.5E12L, 10, 1), "1,5E12");
  // Fixed notation reaches up to 10^precision.
  EXPECT_EQ(format(1E12L, 15, 0), "1000000000000");
  // Precision sets the significant digits and the rounding point: 4 gives 0.6667, and 18 still
  // rounds the last digit up.
  EXPECT_EQ(format(2.0L / 3.0L, 4, 0), "0,6667");
  EXPECT_EQ(format(2.0L / 3.0L, 18, 0), "0,666666666666666667");
}

}  // namespace
}  // namespace kelvora
