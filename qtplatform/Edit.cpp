#include "Edit.h"

#include <QKeyEvent>

namespace kelvora {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (!TypesCharacter(*event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  FilterTypedCharacter(event, this, OnKeyPress,
                       [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); });
}

}  // namespace kelvora
