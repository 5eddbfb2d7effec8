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

void TApplication::SetTitle(const QString& title) {
  setApplicationDisplayName(title);
}

QString TApplication::Title() {
  return applicationDisplayName();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

}  // namespace kelvora
