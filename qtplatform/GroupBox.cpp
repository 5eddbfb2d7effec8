/*
 * Paints the box itself, an etched frame with the caption drawn over its top edge, and lets a
 * layout cover the whole rect.
 */
#include "GroupBox.h"

#include <QPainter>

#include "Background.h"

namespace kelvora {

TGroupBox::TGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  setFocusPolicy(Qt::NoFocus);
  // The layout works on the whole rect rather than the style's contents rect, so only its own
  // margins keep children off the frame.
  setAttribute(Qt::WA_LayoutOnEntireRect);
}

void TGroupBox::SetColor(const QColor& color) {
  SetBackgroundColor(*this, color);
}

void TGroupBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int frameTop = metrics.height() / 2;
  // Starting the frame at half the caption height centres the caption on its top line; the -2
  // keeps the light copy, drawn one pixel right and down, inside the widget.
  const QRect frame = rect().adjusted(0, frameTop, -2, -2);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(frame);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.translated(1, 1));
  const QString caption = title();
  if (caption.isEmpty()) return;
  const QRect captionRect(8, 0, metrics.horizontalAdvance(caption), metrics.height());
  // Filling with the window colour erases the frame where the caption crosses it.
  painter.fillRect(captionRect, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
}

}  // namespace kelvora
