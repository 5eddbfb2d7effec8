/*
 * Implements the masked line editor by routing each edit through a TMaskedText: keys and committed
 * input-method text become Type or Erase calls, and Show redisplays the result, places the caret
 * and reports MaskedTextChanged. While the mask is in force, only caret, selection and copy keys
 * reach QLineEdit, and paste paths are swallowed. Without a mask, QLineEdit edits freely and
 * textEdited is forwarded instead. The entry_ flag sends plain Left and Right to the parent until
 * a click or caret key clears it.
 */
#include "MaskEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace kelvora {

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setDragEnabled(false);
  // Dropped text would skip the mask, so drops are refused.
  setAcceptDrops(false);
  // Without a mask it is a plain editor.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Masked edits are reported by Show, so only unmasked edits are reported here.
    if (Masked()) return;
    editedByUser_ = true;
    emit MaskedTextChanged(text);
  });
}

void TMaskEdit::SetEditMask(const QString& mask) {
  // The current text is read under the old mask and then fitted into the new one.
  const QString text = MaskedText();
  mask_ = mask;
  masked_ = TMaskedText(TEditMask(mask));
  SetMaskedText(text);
}

void TMaskEdit::SetMaskedText(const QString& text) {
  // unmasked_ must be set before setText, since Masked() reads it.
  unmasked_ = !masked_.Load(text);
  setText(Masked() ? masked_.DisplayText() : text);
  // Selecting all lets the first typed character replace the whole text.
  selectAll();
}

QString TMaskEdit::MaskedText() const {
  return Masked() ? masked_.HandedBackText() : text();
}

int TMaskEdit::SelectionLength() const {
  return static_cast<int>(selectedText().size());
}

// Called only after a user edit has changed masked_, so it marks the editor as edited.
void TMaskEdit::Show(int caret) {
  editedByUser_ = true;
  setText(masked_.DisplayText());
  setCursorPosition(caret);
  emit MaskedTextChanged(masked_.HandedBackText());
}

// Copy and SelectAll are listed so they reach QLineEdit even under a mask; they do not change the
// text.
bool TMaskEdit::IsNavigation(const QKeyEvent* event) {
  static const QKeySequence::StandardKey kAllowed[] = {QKeySequence::MoveToNextChar,
                                                       QKeySequence::MoveToPreviousChar,
                                                       QKeySequence::MoveToNextWord,
                                                       QKeySequence::MoveToPreviousWord,
                                                       QKeySequence::MoveToStartOfLine,
                                                       QKeySequence::MoveToEndOfLine,
                                                       QKeySequence::SelectNextChar,
                                                       QKeySequence::SelectPreviousChar,
                                                       QKeySequence::SelectNextWord,
                                                       QKeySequence::SelectPreviousWord,
                                                       QKeySequence::SelectStartOfLine,
                                                       QKeySequence::SelectEndOfLine,
                                                       QKeySequence::SelectAll,
                                                       QKeySequence::Copy,
                                                       QKeySequence::MoveToStartOfDocument,
                                                       QKeySequence::MoveToEndOfDocument,
                                                       QKeySequence::SelectStartOfDocument,
                                                       QKeySequence::SelectEndOfDocument};
  for (const auto key : kAllowed)
    if (event->matches(key)) return true;
  return false;
}

// Left or Right alone (either keypad), the keys that leave a cell in entry mode.
bool TMaskEdit::IsCellArrow(const QKeyEvent* event) {
  // Dropping the keypad modifier lets the keypad arrows count too.
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  return modifiers == Qt::NoModifier &&
         (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right);
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
  if (entry_ && IsCellArrow(event)) {
    // Ignoring the key lets it go on to the table.
    event->ignore();
    return;
  }
  // A key that places the caret means the user edits within the cell.
  if (IsNavigation(event) && !event->matches(QKeySequence::Copy) &&
      !event->matches(QKeySequence::SelectAll))
    entry_ = false;
  if (isReadOnly() || !Masked() || IsNavigation(event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Ignoring Shift and keypad lets capitals and keypad digits type, and makes Shift+Backspace act
  // like Backspace.
  const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Backspace) {
    // With the caret at 3 in "12,345", Backspace skips the literal at 2, empties position 1 and
    // leaves the caret at 1.
    Show(masked_.EraseBackward(cursorPosition(), selectionStart(), SelectionLength()));
  } else if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Delete) {
    Show(masked_.EraseForward(cursorPosition(), selectionStart(), SelectionLength()));
  } else if (modifiers == Qt::NoModifier && !event->text().isEmpty() &&
             event->text()[0].isPrint()) {
    // Characters that no position takes are dropped silently, and the event is still accepted.
    TypeText(event->text());
  } else {
    // Tab, Enter, Esc, F2, Up, Down and the like belong to the table or the window; editing
    // shortcuts (paste, cut, undo) would bypass the mask.
    event->ignore();
    return;
  }
  event->accept();
}

void TMaskEdit::TypeText(const QString& text) {
  for (const QChar c : text) {
    const int caret = masked_.Type(c, cursorPosition(), selectionStart(), SelectionLength());
    // A refused character (-1) changes nothing and raises no signal; each taken one is shown and
    // reported on its own.
    if (caret >= 0) Show(caret);
  }
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!Masked()) return QLineEdit::inputMethodEvent(event);
  // Only the committed string is typed; preedit text is never shown. A read-only editor accepts
  // the event without change.
  if (!isReadOnly()) TypeText(event->commitString());
  event->accept();
}

void TMaskEdit::mousePressEvent(QMouseEvent* event) {
  // A middle click would paste the selection clipboard past the mask.
  if (Masked() && event->button() == Qt::MiddleButton) return event->accept();
  entry_ = false;
  QLineEdit::mousePressEvent(event);
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The release of a swallowed middle press is swallowed too.
  if (Masked() && event->button() == Qt::MiddleButton) return event->accept();
  QLineEdit::mouseReleaseEvent(event);
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The menu's Paste, Cut and Undo would bypass the mask, so there is no menu while it applies.
  if (!Masked()) return QLineEdit::contextMenuEvent(event);
  event->accept();
}

}  // namespace kelvora
