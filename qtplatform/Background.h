#pragma once

// A control's own background colour, filled behind everything it draws.

#include <QColor>
#include <QWidget>

namespace kelvora {

void SetBackgroundColor(QWidget& control, const QColor& color);

}  // namespace kelvora
