#pragma once

// A one-line editor that keeps its text in the form of an edit mask (see TEditMask): typing
// overwrites positions, the caret passes over literals, Backspace and Delete empty positions,
// and characters that no position takes are refused. Blanks show as the mask's blank
// character; MaskedText() is the full-width text with a space for every empty position.
// Without a mask it is a plain line editor, and so it is for a text that its mask does not
// hold (see TMaskedText::Load): such a text is shown and handed back as it is.
//
// As a cell editor it has two modes, as in a spreadsheet. In entry mode (a cell opened by
// typing, or an editor the table shows by itself) Left and Right are not the editor's: they
// go on to the table, which hands the cell back and moves. In edit mode (a cell opened on
// purpose) they move the caret. A click in the text, a caret key (Home, End, a selecting
// arrow) or F2 turns entry mode into edit mode.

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
  void SetEntryMode(bool entry) { entry_ = entry; }
  bool EntryMode() const { return entry_; }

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
  static bool IsCellArrow(const QKeyEvent* event);
  void Show(int caret);
  int SelectionLength() const;

  QString mask_;
  TMaskedText masked_;
  bool unmasked_ = false;
  bool editedByUser_ = false;
  bool entry_ = false;
};

}  // namespace kelvora
