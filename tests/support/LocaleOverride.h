#pragma once

// Saves the three locale variables that decide the decimal separator and puts them back when
// it goes, so that one test's locale never leaks into the next. Usable from any test
// framework; tests/support/LocaleEnvironment.h wraps it in a GoogleTest fixture.

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace kelvora::testing {

class TLocaleOverride {
 public:
  TLocaleOverride() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const char* value = std::getenv(kNames[i]);
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~TLocaleOverride() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
      Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  TLocaleOverride(const TLocaleOverride&) = delete;
  TLocaleOverride& operator=(const TLocaleOverride&) = delete;

  // nullptr unsets the variable.
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static void SetLocale(const char* lcAll, const char* lcNumeric, const char* lang) {
    Set("LC_ALL", lcAll);
    Set("LC_NUMERIC", lcNumeric);
    Set("LANG", lang);
  }

 private:
  static constexpr std::array<const char*, 3> kNames = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::array<std::optional<std::string>, 3> saved_;
};

}  // namespace kelvora::testing
