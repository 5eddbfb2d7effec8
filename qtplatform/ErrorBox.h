#pragma once

// The standard error box: caption the application title, an error icon, one OK button and
// the exception's message. It is shown through DefaultReporter(), which start-up replaces by
// the Qt message box (tests replace it by a recorder).

#include <QString>
#include <exception>

namespace kelvora {

// The message as shown: with a "." appended when it is not empty and its last character's
// code is greater than that of ".".
QString ErrorBoxText(const QString& message);

void ShowErrorBox(const QString& message);
// Shows the exception in flight; call only inside a catch block. A kelvora::Exception or a
// std::exception shows its message; anything else shows an empty box.
void ShowCurrentException();

}  // namespace kelvora
