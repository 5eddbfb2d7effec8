#pragma once

// Turns Qt's accessibility on as a screen reader's bridge does, and keeps, instead of passing
// on, every update the bridge would be told of. Reading the cells' interfaces (ReadAllCells)
// fills Qt's cache of them as a screen reader that has read the tables does.

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAbstractItemView>
#include <QAccessible>
#include <QList>
#include <QPointer>

#include "qtplatform/StringGrid.h"

namespace kelvora::testing {

class TAccessibilityProbe {
 public:
  struct Update {
    QAccessible::Event type;
    QPointer<QObject> object;
  };

  TAccessibilityProbe() {
    Updates().clear();
    Platform()->setActive(true);
    QAccessible::installUpdateHandler(&Keep);
  }
  ~TAccessibilityProbe() {
    QAccessible::installUpdateHandler(nullptr);
    Platform()->setActive(false);
  }
  TAccessibilityProbe(const TAccessibilityProbe&) = delete;
  TAccessibilityProbe& operator=(const TAccessibilityProbe&) = delete;

  static void Clear() { Updates().clear(); }
  static int Count(QAccessible::Event type, const QObject* object = nullptr) {
    int count = 0;
    for (const Update& update : Updates())
      if (update.type == type && (object == nullptr || update.object == object)) ++count;
    return count;
  }

 private:
  static QPlatformAccessibility* Platform() {
    return QGuiApplicationPrivate::platformIntegration()->accessibility();
  }
  static QList<Update>& Updates() {
    static QList<Update> updates;
    return updates;
  }
  static void Keep(QAccessibleEvent* event) { Updates().append({event->type(), event->object()}); }
};

inline QAbstractItemView* ViewOf(const TStringGrid* grid) {
  return qobject_cast<QAbstractItemView*>(grid->focusProxy());
}

inline QAccessibleTableInterface* AccessibleTable(const TStringGrid* grid) {
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(ViewOf(grid));
  return view ? view->tableInterface() : nullptr;
}

// What a screen reader reads for cell (col, row) of the grid (fixed row and column not
// counted: those are headers).
inline QString AccessibleCellText(const TStringGrid* grid, int col, int row) {
  QAccessibleTableInterface* table = AccessibleTable(grid);
  QAccessibleInterface* cell = table ? table->cellAt(row - 1, col - 1) : nullptr;
  return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
}

inline void ReadAllCells(const TStringGrid* grid) {
  QAccessibleTableInterface* table = AccessibleTable(grid);
  for (int row = 0; row < table->rowCount(); ++row)
    for (int col = 0; col < table->columnCount(); ++col)
      (void)table->cellAt(row, col)->text(QAccessible::Name);
}

}  // namespace kelvora::testing
