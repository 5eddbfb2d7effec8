/*
 * Writes text and flushes it; a stream left failed becomes a CommandFailure with exit 1, naming
 * what was written and the system's reason when errno holds one.
 */
#include "cli/HistoryCommand.h"

#include <cerrno>

#include "platform/SystemErrorText.h"

namespace kelvora {

void WriteOrFail(std::ostream& out, const std::string& text, const char* what) {
  // Cleared so that an errno left by an earlier call is not reported as this write's reason.
  errno = 0;
  // The flush makes buffered bytes fail here instead of unnoticed later.
  out << text << std::flush;
  if (out) return;
  const int error = errno;
  throw CommandFailure{kExitHistoryFailure,
                       std::string("не удаётся записать ") + what +
                           (error != 0 ? ": " + SystemErrorText(error) : std::string())};
}

}  // namespace kelvora
