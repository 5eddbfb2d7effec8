#include "Edit.h"

#include <QKeyEvent>

namespace kelvora {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  // Delete carries the text "\x7f" but types no character: it is an editing key.
  if (event->text().isEmpty() || event->key() == Qt::Key_Delete || !OnKeyPress) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QChar typed = event->text().at(0);
  QChar key = typed;
  OnKeyPress(this, key);
  if (key.isNull()) {
    event->accept();
    return;
  }
  if (key == typed) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(key));
  QLineEdit::keyPressEvent(&replaced);
}

}  // namespace kelvora
