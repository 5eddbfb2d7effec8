#pragma once

// The frame the history commands (kelvora-estimate, kelvora-backtest) share: a bad command
// line gets its message and the usage text (exit 2); --help and --version are answered; any
// failure ends with one message on standard error and its exit code; memory running out and
// anything unforeseen end with exit 1, never in std::terminate.

#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "kelvora/Version.h"

namespace kelvora {

inline constexpr int kExitHistoryDone = 0;
inline constexpr int kExitHistoryFailure = 1;
inline constexpr int kExitHistoryRefused = 2;

// A failure that ends the command with a message on standard error.
struct CommandFailure {
  int exitCode;
  std::string message;
};

// What does not reach its reader is no success: a full disk, a closed pipe. Throws
// CommandFailure (exit 1) naming `what` was written and the system's reason.
void WriteOrFail(std::ostream& out, const std::string& text, const char* what);

struct HistoryCommandTexts {
  const char* name;   // "kelvora-estimate"
  const char* usage;  // the usage text, without a final line break
};

// `parse(arguments)` returns the options (with `help` and `version`) or throws EUsageError;
// `run(options)` does the work and returns the exit code, or throws CommandFailure.
template <typename Parse, typename Run>
int RunHistoryCommand(const HistoryCommandTexts& texts, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err, Parse parse, Run run) {
  try {
    decltype(parse(arguments)) options;
    try {
      options = parse(arguments);
    } catch (const EUsageError& error) {
      err << texts.name << ": " << error.what() << '\n' << texts.usage << '\n';
      return kExitHistoryRefused;
    }
    try {
      if (options.help) {
        WriteOrFail(out, std::string(texts.usage) + '\n', "справку");
      } else if (options.version) {
        WriteOrFail(out, std::string(texts.name) + ' ' + kVersion + '\n', "версию");
      } else {
        return run(options);
      }
      return kExitHistoryDone;
    } catch (const CommandFailure& failure) {
      err << texts.name << ": " << failure.message << '\n';
      return failure.exitCode;
    }
  } catch (const std::bad_alloc&) {
    // Made of literals: nothing is allocated here.
    err << texts.name << ": не хватило памяти: история не помещается в доступную память\n";
  } catch (const std::exception& error) {
    err << texts.name << ": непредвиденная ошибка: " << error.what() << '\n';
  } catch (...) {
    err << texts.name << ": непредвиденная ошибка\n";
  }
  return kExitHistoryFailure;
}

}  // namespace kelvora
