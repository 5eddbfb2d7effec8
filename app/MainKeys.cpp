// The window's keys: Esc and the run keys anywhere, the filters of the security count and the
// target return.
#include <algorithm>

#include "MainUnit.h"
#include "platform/DecimalSeparator.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"

namespace kelvora {
namespace {

constexpr char16_t kBackspace = 8;
constexpr int kPageStep = 10;

// Only ASCII digits: QChar::isDigit would also let other scripts' digits into the number.
bool IsAsciiDigit(QChar key) {
  return key >= u'0' && key <= u'9';
}

bool IsSeparatorKey(QChar key) {
  return key == u'.' || key == u',';
}

// F9 and Ctrl+Enter (either Enter key) start and stop a run from anywhere in the window.
bool IsRunKey(int key, Qt::KeyboardModifiers shift) {
  const Qt::KeyboardModifiers held = shift & ~Qt::KeypadModifier;
  if (key == Qt::Key_F9) return held == Qt::NoModifier;
  return (key == Qt::Key_Return || key == Qt::Key_Enter) && held == Qt::ControlModifier;
}

}  // namespace

// Previews every key of the window. Esc closes it (not consumed). A run key clicks btnGo
// when btnGo takes clicks, so it starts and stops exactly as the button does; it is consumed
// either way, so that a cell editor never sees it.
void TfrmMain::FormKeyDown(TObject* /*Sender*/, int& Key, Qt::KeyboardModifiers Shift) {
  if (Key == Qt::Key_Escape) {
    close();
  } else if (IsRunKey(Key, Shift)) {
    Key = 0;
    if (btnGo->isEnabled()) btnGo->Click();
  }
}

// The window's key preview (Esc) and the spin edit's own arrow step have run before this.
// A changed value raises sePnChange, so the tables are resized before this returns. The
// bounds are read from the control at each key.
void TfrmMain::sePnKeyDown(TObject* /*Sender*/, int& Key, Qt::KeyboardModifiers /*Shift*/) {
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Key = 0;
      break;
    case Qt::Key_PageUp:
      sePn->SetValue(std::min(sePn->Value() + kPageStep, sePn->MaxValue()));
      Key = 0;
      break;
    case Qt::Key_PageDown:
      sePn->SetValue(std::max(sePn->Value() - kPageStep, sePn->MinValue()));
      Key = 0;
      break;
    // Not consumed: the edit still moves its caret.
    case Qt::Key_End:
      sePn->SetValue(sePn->MaxValue());
      break;
    case Qt::Key_Home:
      sePn->SetValue(sePn->MinValue());
      break;
    default:
      break;
  }
}

// The count changes only by stepping, never by typing.
void TfrmMain::sePnKeyPress(TObject* /*Sender*/, QChar& Key) {
  Key = QChar(0);
}

// Backspace, one decimal separator (kept as typed) and digits up to the zero text's length;
// a digit may still replace a selection. Everything else, signs included, is refused.
void TfrmMain::edEEKeyPress(TObject* /*Sender*/, QChar& Key) {
  const QString text = edEE->text();
  bool accepted = false;
  if (Key == QChar(kBackspace)) {
    accepted = true;
  } else if (IsSeparatorKey(Key)) {
    accepted = !text.contains(QLatin1Char(DecimalSeparator()));
  } else if (IsAsciiDigit(Key)) {
    accepted = text.length() < FZeroText.length() || edEE->hasSelectedText();
  }
  if (!accepted) Key = QChar(0);
}

}  // namespace kelvora
