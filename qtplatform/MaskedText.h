#pragma once

// The positions of a masked entry and the classic masked-edit rules on them: fitting a cell
// text in, typing, erasing, and the texts shown and handed back. Empty positions are null.

#include <QString>
#include <vector>

#include "EditMask.h"

namespace kelvora {

class TMaskedText {
 public:
  explicit TMaskedText(const TEditMask& mask = TEditMask());

  const TEditMask& Mask() const { return mask_; }
  // Fits `text` into the template: with '!' each field (the runs between literals) takes its
  // part of the text from the right, otherwise from the left. A character that its position
  // does not take moves on to the next position that takes it. Returns whether the mask
  // holds the text: every character other than a blank found a position or closed its field.
  // A text it does not hold loses characters ("0,0123456" in "00,00000" keeps "0,23456").
  bool Load(const QString& text);
  // Types `c` at `caret`, after emptying the selection [selStart, selStart + selLength).
  // A literal found from the caret on moves the caret past it; any other character goes into
  // the first position from the caret that takes it. Returns the new caret, or -1 when no
  // position takes the character (nothing changes then).
  int Type(QChar c, int caret, int selStart, int selLength);
  // Backspace: empties the selection, or else the editable position before the caret.
  int EraseBackward(int caret, int selStart, int selLength);
  // Delete: empties the selection, or else the editable position from the caret on.
  int EraseForward(int caret, int selStart, int selLength);

  // Shown while editing: blanks as the mask's blank character.
  QString DisplayText() const;
  // Handed back to the table: full width, literals kept, a space for every empty position.
  QString HandedBackText() const;

 private:
  void EraseRange(int from, int length);
  // Returns how many characters other than blanks found no position.
  int LoadField(const QString& part, int first, int last);
  int SkipLiterals(int pos) const;

  TEditMask mask_;
  std::vector<QChar> chars_;
};

}  // namespace kelvora
