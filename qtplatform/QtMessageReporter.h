#pragma once

// The core's messages as modal Qt message boxes: error icon, one OK button, no owner window.

#include "platform/MessageReporter.h"

namespace kelvora {

class TQtMessageReporter final : public IMessageReporter {
 public:
  void ShowError(const std::string& caption, const std::string& text) override;
  // Warning icon; Enter takes `proceed`, Esc `cancel`.
  bool AskWarning(const std::string& caption, const std::string& text, const std::string& proceed,
                  const std::string& cancel) override;
};

}  // namespace kelvora
