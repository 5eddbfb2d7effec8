#pragma once

// A reporter that keeps every message instead of showing it, for any test that hands a
// reporter to the code under test.

#include <string>
#include <vector>

#include "platform/MessageReporter.h"

namespace kelvora::testing {

class TRecordingReporter final : public IMessageReporter {
 public:
  struct Message {
    std::string caption;
    std::string text;
  };
  void ShowError(const std::string& caption, const std::string& text) override {
    messages.push_back({caption, text});
  }
  std::vector<Message> messages;
};

}  // namespace kelvora::testing
