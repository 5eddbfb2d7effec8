#pragma once

// A thin bar aligned left or right between aligned controls. Dragging it resizes the control
// aligned on the same side right next to it, live, between MinSize and the width that leaves
// MinSize to the client-aligned control; it never collapses a control.

#include <QWidget>

#include "platform/NotifyEvent.h"

namespace kelvora {

class TSplitter : public QWidget, public TObject {
 public:
  explicit TSplitter(QWidget* parent = nullptr);

  int MinSize() const { return FMinSize; }
  void SetMinSize(int size) { FMinSize = size; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* FindResizedControl() const;
  int MaxSize() const;
  void ResizeTo(int pointerX);

  int FMinSize = 30;
  QWidget* FControl = nullptr;  // the control being resized while the button is held
  int FStartPointerX = 0;
  int FStartSize = 0;
  int FMaxSize = 0;
};

}  // namespace kelvora
