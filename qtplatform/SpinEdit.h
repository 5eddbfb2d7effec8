#pragma once

// A whole-number spin edit. Keys go down in this order: the window's key preview, the spin
// edit's own step (Up: value + 1, Down: value - 1, within MinValue..MaxValue), then OnKeyDown;
// a key that OnKeyDown leaves non-zero gets the edit's ordinary handling (Home, End move the
// caret). Typed characters pass the spin edit's own filter (which refuses every printable
// character while EditorEnabled is off), then OnKeyPress. Setting Value to a different number
// raises OnChange; setting the value it already has raises nothing.

#include <QSpinBox>

#include "KeyEvents.h"
#include "platform/NotifyEvent.h"

namespace kelvora {

class TCSpinEdit : public QSpinBox, public TObject {
 public:
  explicit TCSpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return minimum(); }
  void SetMinValue(int value) { setMinimum(value); }
  int MaxValue() const { return maximum(); }
  void SetMaxValue(int value) { setMaximum(value); }
  int Value() const { return value(); }
  void SetValue(int newValue) { setValue(newValue); }

  // Off: the number cannot be typed, only stepped.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool enabled);

  TNotifyEvent OnChange;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool StepOnArrow(int key);
  bool IsValidChar(QChar key) const;
  void PassCharacter(QKeyEvent* event);

  bool FEditorEnabled = true;
};

}  // namespace kelvora
