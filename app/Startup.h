#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/MessageReporter.h"

namespace kelvora {

// Runs the start-up steps in `startUp` (create and show the window, run the event loop) and
// returns its exit code. An exception that escapes them is shown in the standard error box
// through `reporter` (a kelvora::Exception with its message, anything else with an empty
// one) and gives exit code 1: a start-up that failed must not report success to whoever
// started it.
int RunGuardedStartup(const std::function<int()>& startUp, IMessageReporter& reporter);

// The problem file named on the command line (`kelvora FILE`): the first argument after the
// program's name that is not an option nor the value of `--screenshot`.
std::optional<QString> ProblemFileArgument(const QStringList& arguments);

}  // namespace kelvora
