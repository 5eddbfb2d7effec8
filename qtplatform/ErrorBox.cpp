/*
 * Shows a message or the exception in flight in the error box through a reporter, with the
 * application title as caption.
 */
#include "ErrorBox.h"

#include "Application.h"
#include "platform/Exceptions.h"
#include "platform/MessageReporter.h"

namespace kelvora {

QString ErrorBoxText(const QString& message) {
  // "Disk full" becomes "Disk full."; "Failed!" stays as it is, since '!' has a lower code than
  // '.'.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
  return message;
}

void ShowErrorBox(const QString& message, IMessageReporter& reporter) {
  reporter.ShowError(TApplication::Title().toStdString(), ErrorBoxText(message).toStdString());
}

void ShowCurrentException(IMessageReporter& reporter) {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type.
    throw;
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromUtf8(e.what()), reporter);
  } catch (...) {
    ShowErrorBox(QString(), reporter);
  }
}

}  // namespace kelvora
