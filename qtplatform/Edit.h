#pragma once

// A one-line text edit whose typed characters pass OnKeyPress first. Text that would reach it
// otherwise (paste from its menu or keys, a middle click, a drop) passes OnKeyPress too, one
// character at a time as if typed, so that a filter cannot be got round.

#include <QLineEdit>

#include "KeyEvents.h"
#include "platform/NotifyEvent.h"

class QMenu;

namespace kelvora {

class TEdit : public QLineEdit, public TObject {
 public:
  explicit TEdit(QWidget* parent = nullptr);

  TKeyPressEvent OnKeyPress;

  // The context menu, Qt's standard one with its paste going through OnKeyPress; the caller
  // owns it.
  QMenu* CreateContextMenu();
  // Inserts the printable characters of `text` at the caret (replacing the selection) as if
  // each were typed: each passes OnKeyPress, which may refuse or replace it.
  void InsertAsTyped(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace kelvora
