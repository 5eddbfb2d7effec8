#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageReporter.h"

class QCoreApplication;
class QTranslator;

namespace kelvora {

// Installs Qt's own Russian texts (standard buttons, the edit menus) into `app`, from Qt's
// translations directory. Returns the installed translator, owned by `app`, or nullptr when
// they were not found: those texts then stay English and nothing else changes.
QTranslator* LoadQtTranslations(QCoreApplication& app);

// Runs the start-up steps in `startUp` (create and show the window, run the event loop) and
// returns its exit code. An exception that escapes them is shown in the standard error box
// through `reporter` (a kelvora::Exception with its message, anything else with an empty
// one) and gives exit code 1: a start-up that failed must not report success to whoever
// started it.
int RunGuardedStartup(const std::function<int()>& startUp, IMessageReporter& reporter);

inline constexpr const char* kKelvoraUsage =
    "использование: kelvora [--screenshot FILE] [FILE]\n"
    "               kelvora --report OUT FILE";

// The rest of --help after the usage line.
inline constexpr const char* kKelvoraHelp =
    "Выбирает портфель ценных бумаг наименьшего риска, в окне.\n"
    "  FILE               открывает задачу из FILE при запуске\n"
    "  --screenshot FILE  рисует окно в FILE (PNG) и завершается\n"
    "  --report OUT       пишет отчёт о задаче FILE в OUT (PDF или HTML по расширению)\n"
    "                     без окна и завершается\n"
    "  --help             печатает эту справку\n"
    "  --version          печатает версию";

// What the command line asks before the window opens, read before Qt starts, so that the
// help, the version and a wrong command line need no display.
struct TStartupCommand {
  enum class TAction { Run, Help, Version, UsageError };
  TAction action = TAction::Run;
  // For UsageError: what is wrong, in Russian.
  std::string error;
  // For Run with --report OUT: OUT, which ends in .pdf or .html (.htm); the report is written
  // there and no window opens.
  std::string report;
};

// Expects: the arguments after the program's name. --help (-h) and --version answer first;
// otherwise every argument must be --screenshot FILE, --report OUT or a FILE (one not
// starting with '-'); --report needs a FILE and a PDF or HTML name.
TStartupCommand ReadStartupCommand(const std::vector<std::string>& arguments);

// The problem file named on the command line (`kelvora FILE`): the first argument after the
// program's name that is not an option nor the value of `--screenshot` or `--report`.
std::optional<QString> ProblemFileArgument(const QStringList& arguments);

}  // namespace kelvora
