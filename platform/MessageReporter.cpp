#include "MessageReporter.h"

#include <cerrno>
#include <cstdio>

namespace kelvora {
namespace {

IMessageReporter* replacementReporter = nullptr;

}  // namespace

void TStderrReporter::ShowError(const std::string& /*caption*/, const std::string& text) {
  // The caption means nothing on a terminal; the line is the whole message.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

IMessageReporter& DefaultReporter() {
  static TStderrReporter stderrReporter;
  return replacementReporter != nullptr ? *replacementReporter : stderrReporter;
}

void SetDefaultReporter(IMessageReporter* reporter) {
  replacementReporter = reporter;
}

std::string ProgramFileName() {
  return program_invocation_short_name;
}

}  // namespace kelvora
