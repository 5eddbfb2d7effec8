#pragma once

// The main window between sessions: its size and place and the sizes of its splitters, kept
// in the user's settings as the analysis window keeps its own; and its title, which names the
// file the tables came from.

#include <QString>

class QWidget;

namespace kelvora {

// Puts the window where it was closed last; nothing changes before a first close, nor for a
// place that no screen shows any more (Qt moves such a window back onto a screen).
void RestoreWindowPlace(QWidget& window);
// Keeps the window's place and every named splitter's sizes.
void SaveWindowPlace(const QWidget& window);

// "prices.csv — Kelvora" for the file at `path`; "Kelvora" for an empty path.
void ShowFileInTitle(QWidget& window, const QString& path);

}  // namespace kelvora
