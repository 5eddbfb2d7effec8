/*
 * Sets the control's Window palette colour and turns on auto-fill, so Qt paints that colour behind
 * the control.
 */
#include "Background.h"

#include <QPalette>

namespace kelvora {

void SetBackgroundColor(QWidget& control, const QColor& color) {
  QPalette p = control.palette();
  p.setColor(QPalette::Window, color);
  control.setPalette(p);
  control.setAutoFillBackground(true);
}

}  // namespace kelvora
