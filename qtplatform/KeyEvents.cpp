/*
 * Decides which key presses type characters, and runs a typed character through a filter before
 * passing the result on.
 */
#include "KeyEvents.h"

namespace kelvora {

bool TypesCharacter(const QKeyEvent& event) {
  return !event.text().isEmpty() && event.key() != Qt::Key_Escape && event.key() != Qt::Key_Delete;
}

void FilterTypedCharacter(QKeyEvent* event, const CharFilter& filter,
                          const std::function<void(QKeyEvent*)>& forward) {
  const QChar typed = event->text().at(0);
  const QChar key = filter ? filter(typed) : typed;
  if (key.isNull()) {
    event->accept();
    return;
  }
  if (key == typed) {
    forward(event);
    return;
  }
  // The new event keeps the type, key code and modifiers; only the text differs.
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(key));
  forward(&replaced);
}

}  // namespace kelvora
