#pragma once

// The standard error box: caption the application title, an error icon, one OK button and
// the exception's message. It is shown through the reporter given, DefaultReporter() when
// none is (start-up hands the window the Qt message box; tests hand it a recorder).

#include <QString>
#include <exception>

#include "platform/MessageReporter.h"

namespace kelvora {

// The message as shown: with a "." appended when it is not empty and its last character's
// code is greater than that of ".".
QString ErrorBoxText(const QString& message);

void ShowErrorBox(const QString& message, IMessageReporter& reporter = DefaultReporter());
// Shows the exception in flight; call only inside a catch block. A kelvora::Exception or a
// std::exception shows its message; anything else shows an empty box.
void ShowCurrentException(IMessageReporter& reporter = DefaultReporter());

}  // namespace kelvora
