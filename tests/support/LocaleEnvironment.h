#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/LocaleOverride.h"

namespace kelvora::test_support {

// A GoogleTest fixture that saves the locale variables before each test and restores them
// after it (see TLocaleOverride).
class LocaleEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::make_unique<kelvora::testing::TLocaleOverride>(); }
  void TearDown() override { saved_.reset(); }
  // nullptr unsets the variable.
  static void Set(const char* name, const char* value) {
    kelvora::testing::TLocaleOverride::Set(name, value);
  }
  static void SetLocale(const char* lcAll, const char* lcNumeric, const char* lang) {
    kelvora::testing::TLocaleOverride::SetLocale(lcAll, lcNumeric, lang);
  }

 private:
  std::unique_ptr<kelvora::testing::TLocaleOverride> saved_;
};

}  // namespace kelvora::test_support
