#include "Application.h"

#include <QStyleFactory>

#include "ErrorBox.h"
#include "Fonts.h"
#include "kelvora/Version.h"

namespace kelvora {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // One style and one face on every machine, so that the window looks the same everywhere.
  setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  LoadApplicationFonts();
  // Closing the main form ends the loop; closing a message box never does.
  setQuitOnLastWindowClosed(false);
  setApplicationName(QStringLiteral("kelvora"));
  setApplicationVersion(QString::fromLatin1(kFileVersion));
  setDesktopFileName(QString::fromLatin1(kAppId));
}

namespace {
QString& TitleStore() {
  static QString title;
  return title;
}
}  // namespace

// Kept out of Qt's application display name: the window system would append that to every
// window's caption ("Ошибка — Kelvora") unless the caption ended with it.
void TApplication::SetTitle(const QString& title) {
  TitleStore() = title;
}

QString TApplication::Title() {
  return TitleStore().isEmpty() ? applicationName() : TitleStore();
}

namespace {
std::function<void()>& ExceptionRescue() {
  static std::function<void()> rescue;
  return rescue;
}

// Inside a catch block: the rescue first, then the box; nothing thrown on the way, not even
// by the box, leaves the event loop for std::terminate.
void RescueAndShowCurrentException() {
  try {
    if (ExceptionRescue()) ExceptionRescue()();
  } catch (...) {
  }
  try {
    ShowCurrentException();
  } catch (...) {
  }
}
}  // namespace

void TApplication::SetExceptionRescue(std::function<void()> rescue) {
  ExceptionRescue() = std::move(rescue);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    RescueAndShowCurrentException();
    return false;
  }
}

}  // namespace kelvora
