/*
 * A line edit whose optional character filter applies to pasted text as well as to typed keys.
 * Pasting by shortcut, context menu, middle click or drop goes through InsertAsTyped, which feeds
 * each printable character through the filter as if it were typed. Without a filter, the plain
 * QLineEdit handling stays.
 */
#include "Edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace kelvora {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TEdit::InsertAsTyped(const QString& text) {
  for (const QChar c : text) {
    // Non-printable characters such as line ends are dropped, and a null character from the filter
    // drops that character too.
    if (!c.isPrint()) continue;
    const QChar key = FCharFilter ? FCharFilter(c) : c;
    if (!key.isNull()) insert(QString(key));
  }
}

QMenu* TEdit::CreateContextMenu() {
  QMenu* menu = createStandardContextMenu();
  if (!FCharFilter) return menu;
  // The paste entry is the one connected to paste() (by name in Qt's own code).
  for (QAction* action : menu->actions()) {
    // Both the string-based and the pointer-based connection are tried; an action that neither
    // disconnects is left as it is.
    if (!disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) &&
        !disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
      continue;
    connect(action, &QAction::triggered, this,
            [this] { InsertAsTyped(QGuiApplication::clipboard()->text()); });
  }
  return menu;
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (FCharFilter && event->matches(QKeySequence::Paste)) {
    // The shortcut is consumed even when the edit is read-only, so nothing is pasted then.
    if (!isReadOnly()) InsertAsTyped(QGuiApplication::clipboard()->text());
    event->accept();
    return;
  }
  if (!TypesCharacter(*event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  FilterTypedCharacter(event, FCharFilter, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); });
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  // popup returns at once, so the menu deletes itself once it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}

// A middle click pastes the selection clipboard where the platform has one.
void TEdit::mouseReleaseEvent(QMouseEvent* event) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (FCharFilter && event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
    if (!isReadOnly()) {
      deselect();
      InsertAsTyped(clipboard->text(QClipboard::Selection));
    }
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TEdit::dropEvent(QDropEvent* event) {
  if (!FCharFilter || !event->mimeData()->hasText()) {
    QLineEdit::dropEvent(event);
    return;
  }
  if (!isReadOnly()) {
    // The text goes in at the drop point rather than at the old cursor position.
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    InsertAsTyped(event->mimeData()->text());
  }
  event->acceptProposedAction();
}

}  // namespace kelvora
