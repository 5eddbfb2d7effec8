#pragma once

// The program's settings, one file for every window, and the folder its file dialogs start
// in. Named explicitly, so that they never depend on the application object's names.

#include <QSettings>
#include <QString>

namespace kelvora {

// Returns the program's settings (organisation and application "kelvora").
QSettings UserSettings();

// Returns the folder of the last file chosen in any file dialog; the home folder before one.
QString LastFolder();

// Remembers the folder of `path` for the next file dialog.
void RememberFolder(const QString& path);

}  // namespace kelvora
