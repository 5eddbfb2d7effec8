#pragma once

// A one-line editor that keeps its text in the form of an edit mask (see TEditMask): typing
// overwrites positions, the caret passes over literals, Backspace and Delete empty positions,
// and characters that no position takes are refused. Blanks show as the mask's blank
// character; MaskedText() is the full-width text with a space for every empty position.
// Without a mask it is a plain line editor, and so it is for a text that its mask does not
// hold (see TMaskedText::Load): such a text is shown and handed back as it is.

#include <QLineEdit>

#include "MaskedText.h"

namespace kelvora {

class TMaskEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TMaskEdit(QWidget* parent = nullptr);

  void SetEditMask(const QString& mask);
  QString EditMask() const { return mask_; }
  // Fits `text` into the mask (or, when the mask does not hold it, takes it as it is, without
  // the mask) and selects all of it; raises no MaskedTextChanged.
  void SetMaskedText(const QString& text);
  QString MaskedText() const;
  // Whether the mask is in force for the current text.
  bool Masked() const { return !mask_.isEmpty() && !unmasked_; }
  // Types `text` at the caret as the user would, character by character: what no position
  // takes is refused. A pasted field goes in this way, so that it cannot bypass the mask.
  void TypeText(const QString& text);
  // Whether the user has changed the text since the editor was made.
  bool EditedByUser() const { return editedByUser_; }

 signals:
  // Each change made by the user, with the new MaskedText().
  void MaskedTextChanged(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  static bool IsNavigation(const QKeyEvent* event);
  void Show(int caret);
  int SelectionLength() const;

  QString mask_;
  TMaskedText masked_;
  bool unmasked_ = false;
  bool editedByUser_ = false;
};

}  // namespace kelvora
