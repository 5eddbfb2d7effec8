#include "SpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kelvora {

TCSpinEdit::TCSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setKeyboardTracking(true);
  connect(this, &QSpinBox::valueChanged, this, [this](int) { RaiseEvent(OnChange, this); });
}

void TCSpinEdit::SetEditorEnabled(bool enabled) {
  FEditorEnabled = enabled;
  // Also keeps pasting and dropping out of the number while it cannot be typed.
  lineEdit()->setReadOnly(!enabled);
}

bool TCSpinEdit::StepOnArrow(int key) {
  if (key == Qt::Key_Up) {
    stepBy(1);
    return true;
  }
  if (key == Qt::Key_Down) {
    stepBy(-1);
    return true;
  }
  return false;
}

// Digits, signs and control characters other than Enter; with the editor off, only control
// characters other than Backspace.
bool TCSpinEdit::IsValidChar(QChar key) const {
  const char16_t c = key.unicode();
  const bool control = c < 32 && c != u'\r';
  const bool number = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
  if (!FEditorEnabled) return control && c != 8;
  return control || number;
}

void TCSpinEdit::PassCharacter(QKeyEvent* event) {
  if (!IsValidChar(event->text().at(0))) return;
  FilterTypedCharacter(event, this, OnKeyPress,
                       [this](QKeyEvent* e) { QSpinBox::keyPressEvent(e); });
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  const bool stepped = StepOnArrow(key);
  if (OnKeyDown) OnKeyDown(this, key, event->modifiers());
  event->accept();
  if (key == 0 || stepped) return;
  // Page Up and Page Down are left to OnKeyDown; the edit has no steps of its own for them.
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) return;
  if (TypesCharacter(*event)) {
    PassCharacter(event);
    return;
  }
  QSpinBox::keyPressEvent(event);
}

}  // namespace kelvora
