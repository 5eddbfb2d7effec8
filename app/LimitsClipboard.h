#pragma once

// Ctrl+C and Ctrl+V in the «Ограничения» tables, as in the main window's grid: the selected
// cells as tab-separated lines, and a pasted block written from the current cell. Here an
// empty field is a cell without a limit, so it empties its cell.

#include <QString>

class QTableView;

namespace kelvora {

// The selected cells' texts, rows at line ends and fields at tabs.
QString CopiedLimits(const QTableView& table);

// Expects: `columns` the editable columns a block may fill, from `first` to `last`. Writes the
// block at the current cell; the reason it was refused (nothing written), or empty.
QString PasteLimits(QTableView& table, const QString& text, int first, int last, char separator);

}  // namespace kelvora
