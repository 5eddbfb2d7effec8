#pragma once

// A whole-number spin edit for a count. Its keys: Up and Down step by one, Page Up and Page
// Down by PageStep, Home and End go to MinValue and MaxValue (and still move the caret), all
// within the bounds read at each key; Return and Enter are taken and do nothing. Typed
// characters pass the spin edit's own filter (which refuses every printable character while
// EditorEnabled is off), then the character filter. A changed value emits valueChanged
// before the key returns.

#include <QSpinBox>

#include "KeyEvents.h"

namespace kelvora {

class TCSpinEdit : public QSpinBox {
 public:
  explicit TCSpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return minimum(); }
  void SetMinValue(int value) { setMinimum(value); }
  int MaxValue() const { return maximum(); }
  void SetMaxValue(int value) { setMaximum(value); }
  int Value() const { return value(); }
  void SetValue(int newValue) { setValue(newValue); }
  int PageStep() const { return FPageStep; }
  void SetPageStep(int step) { FPageStep = step; }

  // Off: the number cannot be typed, only stepped.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool enabled);
  void SetCharFilter(CharFilter filter) { FCharFilter = std::move(filter); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Whether the key was one of the count's own; `passOn` says whether the edit sees it too.
  bool StepOnKey(int key, bool& passOn);
  bool IsValidChar(QChar key) const;
  void PassCharacter(QKeyEvent* event);

  bool FEditorEnabled = true;
  int FPageStep = 10;
  CharFilter FCharFilter;
};

}  // namespace kelvora
