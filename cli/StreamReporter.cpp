/*
 * Writes each message's text alone on a line and flushes, ignoring the caption.
 */
#include "cli/StreamReporter.h"

namespace kelvora {

void TStreamReporter::ShowError(const std::string& /*caption*/, const std::string& text) {
  stream_ << text << '\n' << std::flush;
}

}  // namespace kelvora
