#pragma once

// A one-line text edit whose typed characters pass its character filter first. Text that would
// reach it otherwise (paste from its menu or keys, a middle click, a drop) passes the filter
// too, one character at a time as if typed, so that the filter cannot be got round.

#include <QLineEdit>

#include "KeyEvents.h"

class QMenu;

namespace kelvora {

class TEdit : public QLineEdit {
 public:
  explicit TEdit(QWidget* parent = nullptr);

  void SetCharFilter(CharFilter filter) { FCharFilter = std::move(filter); }

  // The context menu, Qt's standard one with its paste going through the filter; the caller
  // owns it.
  QMenu* CreateContextMenu();
  // Inserts the printable characters of `text` at the caret (replacing the selection) as if
  // each were typed: each passes the filter, which may refuse or replace it.
  void InsertAsTyped(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  CharFilter FCharFilter;
};

}  // namespace kelvora
