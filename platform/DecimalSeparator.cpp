#include "DecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {
namespace {

// The numeric locale as the C library would choose it, without calling setlocale: the
// program never switches its own locale, so the environment is the user's choice.
std::string NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The radix of an installed locale; nothing when it is not installed or its radix is not a
// single byte (a multi-byte radix cannot be typed into the one-character masks).
std::optional<char> InstalledRadix(const std::string& name) {
  locale_t locale = newlocale(LC_NUMERIC_MASK, name.c_str(), locale_t{});
  if (locale == locale_t{}) return std::nullopt;
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  std::optional<char> result;
  if (radix != nullptr && std::strlen(radix) == 1) result = radix[0];
  freelocale(locale);
  return result;
}

// Languages whose usual radix is a comma. Machines often have only the C locale installed,
// yet a Russian user still expects "0,5".
constexpr std::string_view kCommaLanguages[] = {
    "ab",  "agr", "an", "ast", "ayc", "az",  "be",  "bg",  "br", "bs",  "ca", "ce", "crh",
    "cs",  "csb", "cv", "da",  "de",  "dsb", "el",  "es",  "et", "eu",  "ff", "fi", "fo",
    "fr",  "fur", "fy", "gl",  "hr",  "hsb", "ht",  "hu",  "ia", "id",  "is", "it", "ka",
    "kab", "kk",  "kl", "ku",  "ky",  "lb",  "li",  "lij", "ln", "lt",  "lv", "mg", "mhr",
    "mk",  "mn",  "nb", "nds", "nl",  "nn",  "no",  "oc",  "os", "pap", "pl", "pt", "quz",
    "ro",  "ru",  "rw", "sah", "sc",  "se",  "sgs", "sk",  "sl", "sq",  "sr", "sv", "szl",
    "tg",  "tr",  "tt", "uk",  "vi",  "wa",  "wo"};

// Countries whose usage differs from their language's.
constexpr std::string_view kPointTerritories[] = {"az_IR", "de_CH", "de_LI", "fr_CH", "it_CH",
                                                  "es_DO", "es_GT", "es_HN", "es_MX", "es_NI",
                                                  "es_PA", "es_PR", "es_SV", "es_US"};
constexpr std::string_view kCommaTerritories[] = {"en_DK"};

template <std::size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view item) {
  return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

// "ru_RU.UTF-8@euro" -> "ru_RU": the codeset and modifier do not change the radix.
std::string_view LanguageAndTerritory(std::string_view name) {
  return name.substr(0, name.find_first_of(".@"));
}

char RadixByLanguage(std::string_view name) {
  const std::string_view languageTerritory = LanguageAndTerritory(name);
  const std::string_view language = languageTerritory.substr(0, languageTerritory.find('_'));
  if (Contains(kPointTerritories, languageTerritory)) return '.';
  if (Contains(kCommaTerritories, languageTerritory)) return ',';
  return Contains(kCommaLanguages, language) ? ',' : '.';
}

char SeparatorOfLocale(const std::string& name) {
  if (name.empty() || name == "C" || name == "POSIX") return '.';
  if (const std::optional<char> radix = InstalledRadix(name)) return *radix;
  return RadixByLanguage(name);
}

}  // namespace

// The environment is read at every call; only the lookup of the last locale name is kept,
// since opening a locale costs far more than parsing a cell and a load parses thousands.
char DecimalSeparator() {
  static std::mutex mutex;
  static std::string lastName;
  static char lastSeparator = '.';
  static bool known = false;
  std::string name = NumericLocaleName();
  const std::lock_guard lock(mutex);
  if (!known || name != lastName) {
    lastSeparator = SeparatorOfLocale(name);
    lastName = std::move(name);
    known = true;
  }
  return lastSeparator;
}

}  // namespace kelvora
