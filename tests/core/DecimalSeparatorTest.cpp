/*
 * Checks that DecimalSeparator follows the LC_ALL, LC_NUMERIC and LANG variables. Each row sets
 * them through the fixture, which restores them after the test. The rows show the first non-empty
 * variable in that order deciding. A comma comes for the listed languages and regions, a point for
 * C, POSIX, unknown, empty or unset names.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/DecimalSeparator.h"
#include "support/LocaleEnvironment.h"

namespace kelvora {
namespace {

struct LocaleRow {
  const char* name;
  const char* lcAll;  // nullptr: unset
  const char* lcNumeric;
  const char* lang;
  char expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const LocaleRow& row, std::ostream* out) {
  *out << row.name;
}

// The region can outweigh the language: de_CH and es_MX get a point while en_DK gets a comma.
// Modifiers and codesets such as @euro or .KOI8-U do not change the answer, and a bare language
// code like ru is enough.
const LocaleRow kLocaleRows[] = {
    {"AllUnset", nullptr, nullptr, nullptr, '.'},
    {"AllEmpty", "", "", "", '.'},
    {"C", nullptr, nullptr, "C", '.'},
    {"Posix", nullptr, nullptr, "POSIX", '.'},
    {"CUtf8", nullptr, nullptr, "C.UTF-8", '.'},
    {"Russian", nullptr, nullptr, "ru_RU.UTF-8", ','},
    {"RussianLanguageOnly", nullptr, nullptr, "ru", ','},
    {"GermanWithModifier", nullptr, nullptr, "de_DE@euro", ','},
    {"UkrainianCodeset", nullptr, nullptr, "uk_UA.KOI8-U", ','},
    {"English", nullptr, nullptr, "en_US.UTF-8", '.'},
    {"Japanese", nullptr, nullptr, "ja_JP.UTF-8", '.'},
    {"SwissGermanUsesPoint", nullptr, nullptr, "de_CH.UTF-8", '.'},
    {"MexicanSpanishUsesPoint", nullptr, nullptr, "es_MX.UTF-8", '.'},
    {"DanishEnglishUsesComma", nullptr, nullptr, "en_DK.UTF-8", ','},
    {"UnknownLanguage", nullptr, nullptr, "xx_YY.UTF-8", '.'},
    {"LcAllBeatsLcNumeric", "C", "ru_RU.UTF-8", "ru_RU.UTF-8", '.'},
    {"LcAllBeatsLcNumericToComma", "ru_RU.UTF-8", "C", "C", ','},
    {"LcNumericBeatsLang", nullptr, "de_DE.UTF-8", "en_US.UTF-8", ','},
    {"LcNumericBeatsLangToPoint", nullptr, "en_US.UTF-8", "ru_RU.UTF-8", '.'},
    {"EmptyLcAllIsSkipped", "", "ru_RU.UTF-8", "C", ','},
    {"EmptyLcNumericIsSkipped", "", "", "ru_RU.UTF-8", ','},
};

class DecimalSeparatorRows : public test_support::LocaleEnvironmentTest,
                             public ::testing::WithParamInterface<LocaleRow> {};

TEST_P(DecimalSeparatorRows, FollowsTheNumericLocale) {
  const LocaleRow& row = GetParam();
  // All three variables are set on every row, with nullptr unsetting one, so nothing from an
  // earlier row carries over.
  SetLocale(row.lcAll, row.lcNumeric, row.lang);
  EXPECT_EQ(DecimalSeparator(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DecimalSeparatorRows, ::testing::ValuesIn(kLocaleRows),
                         [](const auto& named) { return std::string(named.param.name); });

using DecimalSeparatorChange = test_support::LocaleEnvironmentTest;

// The separator is not kept between calls: changing the variables changes the next answer. A
// German LC_ALL outweighs LANG=C.
TEST_F(DecimalSeparatorChange, IsReadAgainAtEveryCall) {
  SetLocale(nullptr, nullptr, "ru_RU.UTF-8");
  EXPECT_EQ(DecimalSeparator(), ',');
  SetLocale(nullptr, nullptr, "C");
  EXPECT_EQ(DecimalSeparator(), '.');
  SetLocale("de_DE.UTF-8", nullptr, "C");
  EXPECT_EQ(DecimalSeparator(), ',');
}

}  // namespace
}  // namespace kelvora
