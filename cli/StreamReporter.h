#pragma once

#include <ostream>
#include <string>

#include "platform/MessageReporter.h"

namespace kelvora {

// Writes each message alone on a line of the given stream, as TStderrReporter does for
// standard error; lets the command's messages be captured by tests.
class TStreamReporter final : public IMessageReporter {
 public:
  explicit TStreamReporter(std::ostream& stream) : stream_(stream) {}
  void ShowError(const std::string& caption, const std::string& text) override;

 private:
  std::ostream& stream_;
};

}  // namespace kelvora
