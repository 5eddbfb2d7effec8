/*
 * Saves and restores the window's geometry and the states of its own named splitters in
 * UserSettings, and builds the title from a file name.
 */
#include "WindowPlace.h"

#include <QFileInfo>
#include <QSplitter>
#include <QWidget>

#include "qtplatform/UserSettings.h"

namespace kelvora {

namespace {

const QString kGeometryKey = QStringLiteral("main/geometry");

QString SplitterKey(const QSplitter* splitter) {
  // Keys go by object name, so two splitters with the same name share one entry.
  return QStringLiteral("main/splitters/") + splitter->objectName();
}

// A named splitter of this window; a window of its own (the analysis window) keeps its own.
bool Kept(const QSplitter* splitter, const QWidget& window) {
  return !splitter->objectName().isEmpty() && splitter->window() == &window;
}

}  // namespace

void RestoreWindowPlace(QWidget& window) {
  QSettings settings = UserSettings();
  // A missing key gives an empty byte array, which restoreGeometry rejects, so the window stays as
  // it is.
  window.restoreGeometry(settings.value(kGeometryKey).toByteArray());
  for (QSplitter* splitter : window.findChildren<QSplitter*>()) {
    if (!Kept(splitter, window)) continue;
    splitter->restoreState(settings.value(SplitterKey(splitter)).toByteArray());
  }
}

void SaveWindowPlace(const QWidget& window) {
  QSettings settings = UserSettings();
  settings.setValue(kGeometryKey, window.saveGeometry());
  for (const QSplitter* splitter : window.findChildren<QSplitter*>()) {
    if (!Kept(splitter, window)) continue;
    settings.setValue(SplitterKey(splitter), splitter->saveState());
  }
}

void ShowFileInTitle(QWidget& window, const QString& path) {
  const QString program = QStringLiteral("Kelvora");
  // Only the file name goes into the title, without its directory: "/data/prices.csv" gives
  // "prices.csv — Kelvora".
  window.setWindowTitle(
      path.isEmpty() ? program : QFileInfo(path).fileName() + QStringLiteral(" — ") + program);
}

}  // namespace kelvora
