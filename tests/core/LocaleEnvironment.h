#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kelvora::test_support {

// Saves the three locale variables that decide the separator and puts them back afterwards,
// so that one test's locale never leaks into the next.
class LocaleEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kCount; ++i) {
      const char* value = std::getenv(kNames[i]);
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (int i = 0; i < kCount; ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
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
  static constexpr int kCount = 3;
  static constexpr const char* kNames[kCount] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::optional<std::string> saved_[kCount];
};

}  // namespace kelvora::test_support
