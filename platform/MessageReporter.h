#pragma once

#include <string>

namespace kelvora {

// How the core shows its messages without knowing the user interface. The window shows a
// modal box with an error icon and one OK button; the command writes the text to standard
// error. Always called on the main thread; returns once the message has been dismissed.
class IMessageReporter {
 public:
  virtual ~IMessageReporter() = default;
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
  // A warning with two choices, `proceed` (the default) and `cancel`. Returns true for
  // `proceed`. Where nobody can be asked (the command), it proceeds.
  virtual bool AskWarning(const std::string& caption, const std::string& text,
                          const std::string& proceed, const std::string& cancel) {
    (void)caption;
    (void)text;
    (void)proceed;
    (void)cancel;
    return true;
  }
};

// Writes the text alone on a line of standard error.
class TStderrReporter final : public IMessageReporter {
 public:
  void ShowError(const std::string& caption, const std::string& text) override;
};

// The reporter used by calculators that are not given one; a TStderrReporter until replaced.
IMessageReporter& DefaultReporter();
// Replaces the default reporter (nullptr restores standard error). Not thread-safe: call at
// start-up or from tests, on the main thread.
void SetDefaultReporter(IMessageReporter* reporter);

// The program's file name without its directory, the caption of the math-error report.
std::string ProgramFileName();

}  // namespace kelvora
