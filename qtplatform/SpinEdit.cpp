/*
 * Steers the keys of a whole-number spin box. keyPressEvent lets StepOnKey handle the counting
 * keys first, sends typed characters through IsValidChar and then the character filter, and leaves
 * every other key to QSpinBox.
 */
#include "SpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace kelvora {

TCSpinEdit::TCSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setKeyboardTracking(true);
}

void TCSpinEdit::SetEditorEnabled(bool enabled) {
  FEditorEnabled = enabled;
  // Also keeps pasting and dropping out of the number while it cannot be typed.
  lineEdit()->setReadOnly(!enabled);
}

bool TCSpinEdit::StepOnKey(int key, bool& passOn) {
  passOn = false;
  switch (key) {
    case Qt::Key_Up:
      stepBy(1);
      return true;
    case Qt::Key_Down:
      stepBy(-1);
      return true;
    case Qt::Key_PageUp:
      // Clamped so a page past the bound stops at it: value 95, step 10 and maximum 100 give 100.
      setValue(std::min(value() + FPageStep, maximum()));
      return true;
    case Qt::Key_PageDown:
      setValue(std::max(value() - FPageStep, minimum()));
      return true;
    case Qt::Key_Home:
      setValue(minimum());
      // The spin box also receives Home and End, so the caret moves as well.
      passOn = true;
      return true;
    case Qt::Key_End:
      setValue(maximum());
      passOn = true;
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Taken without being passed on, so the spin box does not act on them.
      return true;
    default:
      return false;
  }
}

// Digits, signs and control characters other than Enter; with the editor off, only control
// characters other than Backspace.
bool TCSpinEdit::IsValidChar(QChar key) const {
  const char16_t c = key.unicode();
  const bool control = c < 32 && c != u'\r';
  const bool number = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
  // '\r' is left out of the control characters, so Enter is refused. With the editor off Backspace
  // (8) is refused too, so '5' and Backspace do nothing while Tab still passes.
  if (!FEditorEnabled) return control && c != 8;
  return control || number;
}

void TCSpinEdit::PassCharacter(QKeyEvent* event) {
  if (!IsValidChar(event->text().at(0))) return;
  FilterTypedCharacter(event, FCharFilter, [this](QKeyEvent* e) { QSpinBox::keyPressEvent(e); });
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
  bool passOn = false;
  const bool own = StepOnKey(event->key(), passOn);
  event->accept();
  if (own && !passOn) return;
  if (!own && TypesCharacter(*event)) {
    PassCharacter(event);
    return;
  }
  QSpinBox::keyPressEvent(event);
}

}  // namespace kelvora
