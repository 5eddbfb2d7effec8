#pragma once

// A framed container with a caption. A layout set on it fills the whole box less its layout's
// margins, whatever the style would reserve for the caption.

#include <QColor>
#include <QGroupBox>

#include "platform/NotifyEvent.h"

namespace kelvora {

class TGroupBox : public QGroupBox, public TObject {
 public:
  explicit TGroupBox(const QString& caption, QWidget* parent = nullptr);

  void SetColor(const QColor& color);
  // The border that laid-out children leave free: below the caption, inside the frame.
  static QMargins ClientInset() { return {1, 14, 1, 1}; }

 protected:
  // The classic look: an etched frame from half the caption's height down, the caption
  // breaking it 8 pixels from the left.
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvora
