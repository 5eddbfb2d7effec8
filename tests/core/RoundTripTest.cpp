#include <string>

#include <gtest/gtest.h>

#include "platform/FloatConvert.h"
#include "support/LocaleEnvironment.h"

namespace kelvora {
namespace {

class FloatRoundTrip : public test_support::LocaleEnvironmentTest,
                       public ::testing::WithParamInterface<const char*> {};

// The overloads without a separator take the locale's; a text written under a locale must
// read back under it to the same value.
TEST_P(FloatRoundTrip, WrittenTextReadsBackUnderTheLocale) {
  SetLocale(nullptr, nullptr, GetParam());
  for (const Extended value :
       {0.25L, -1234.5L, 0.1L, -0.00005L, 1.5E12L, 0.000030517578125L, 2.0L / 3.0L, 1E-300L}) {
    const std::string text = FloatToStrF(value, TFloatFormat::ffGeneral, 10, 0);
    SCOPED_TRACE(text);
    const Extended readBack = StrToFloat(text);
    // Ten digits identify the value to ten digits: writing the value read back changes nothing.
    EXPECT_EQ(FloatToStrF(readBack, TFloatFormat::ffGeneral, 10, 0), text);
    EXPECT_NEAR(static_cast<double>(readBack / value), 1.0, 1E-9);
  }
}

TEST_P(FloatRoundTrip, ShortDecimalsComeBackExactly) {
  SetLocale(nullptr, nullptr, GetParam());
  for (const Extended value : {0.25L, -1234.5L, 0.1L, -0.00005L, 1.5E12L, 9999999999.0L}) {
    const std::string text = FloatToStrF(value, TFloatFormat::ffGeneral, 10, 0);
    SCOPED_TRACE(text);
    EXPECT_EQ(StrToFloat(text), value);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, FloatRoundTrip, ::testing::Values("ru_RU.UTF-8", "C"),
                         [](const auto& named) {
                           return std::string(named.index == 0 ? "Russian" : "C");
                         });

using LocaleSeparatorUse = test_support::LocaleEnvironmentTest;

TEST_F(LocaleSeparatorUse, ConversionsWithoutSeparatorReadTheLocale) {
  SetLocale(nullptr, nullptr, "ru_RU.UTF-8");
  EXPECT_EQ(FloatToStrF(0.5L, TFloatFormat::ffGeneral, 10, 0), "0,5");
  EXPECT_EQ(StrToFloat("0,5"), 0.5L);
  SetLocale(nullptr, nullptr, "C");
  EXPECT_EQ(FloatToStrF(0.5L, TFloatFormat::ffGeneral, 10, 0), "0.5");
  EXPECT_EQ(StrToFloat("0.5"), 0.5L);
}

}  // namespace
}  // namespace kelvora
