#include "KeyEvents.h"

namespace kelvora {

bool TypesCharacter(const QKeyEvent& event) {
  return !event.text().isEmpty() && event.key() != Qt::Key_Escape && event.key() != Qt::Key_Delete;
}

bool IsCtrlLetter(int key, Qt::KeyboardModifiers shift, Qt::Key latin, int cyrillic) {
  return shift == Qt::ControlModifier && (key == latin || key == cyrillic);
}

void FilterTypedCharacter(QKeyEvent* event, TObject* sender, const TKeyPressEvent& onKeyPress,
                          const std::function<void(QKeyEvent*)>& forward) {
  const QChar typed = event->text().at(0);
  QChar key = typed;
  if (onKeyPress) onKeyPress(sender, key);
  if (key.isNull()) {
    event->accept();
    return;
  }
  if (key == typed) {
    forward(event);
    return;
  }
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(key));
  forward(&replaced);
}

}  // namespace kelvora
