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
  bool AskWarning(const std::string& caption, const std::string& text, const std::string& proceed,
                  const std::string& cancel) override {
    warnings.push_back({caption, text + "\n[" + proceed + "|" + cancel + "]"});
    return proceedAnswer;
  }
  std::vector<Message> messages;
  // Each warning asked, its text followed by the two choices in brackets.
  std::vector<Message> warnings;
  bool proceedAnswer = true;
};

}  // namespace kelvora::testing
