#include "Edit.h"

#include <QKeyEvent>

namespace kelvora {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (event->text().isEmpty() || !OnKeyPress) {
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
