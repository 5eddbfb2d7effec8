/*
 * Builds a settings object under a fixed organisation and application name, and keeps the last
 * file dialog folder under a single key.
 */
#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>

namespace kelvora {

namespace {
const QString kFolderKey = QStringLiteral("files/lastFolder");
}  // namespace

QSettings UserSettings() {
  return QSettings(QStringLiteral("kelvora"), QStringLiteral("kelvora"));
}

QString LastFolder() {
  return UserSettings().value(kFolderKey, QDir::homePath()).toString();
}

void RememberFolder(const QString& path) {
  // Only the folder is stored, so a file path and its folder give the same result.
  UserSettings().setValue(kFolderKey, QFileInfo(path).absolutePath());
}

}  // namespace kelvora
