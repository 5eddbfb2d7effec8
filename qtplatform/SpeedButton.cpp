#include "SpeedButton.h"

#include <QBitmap>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kelvora {
namespace {

// One cell of a glyph bitmap, with the colour of the bitmap's bottom-left pixel transparent.
QPixmap GlyphCell(const QImage& bitmap, int cell, int cellWidth) {
  const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1);
  QImage image = bitmap.copy(cell * cellWidth, 0, cellWidth, bitmap.height())
                     .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & RGB_MASK) == (transparent & RGB_MASK)) line[x] = qRgba(0, 0, 0, 0);
  }
  return QPixmap::fromImage(image);
}

}  // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  // Repaints as the pointer enters and leaves; the painting is our own.
  setAutoRaise(true);
}

void TSpeedButton::SetGlyph(const QImage& bitmap, int numGlyphs) {
  FEnabledGlyph = QPixmap();
  FDisabledGlyph = QPixmap();
  if (!bitmap.isNull() && numGlyphs > 0) {
    const int cellWidth = bitmap.width() / numGlyphs;
    FEnabledGlyph = GlyphCell(bitmap, 0, cellWidth);
    if (numGlyphs > 1) FDisabledGlyph = GlyphCell(bitmap, 1, cellWidth);
  }
  update();
}

void TSpeedButton::SetIconGlyph(const QIcon& icon, QSize size) {
  FEnabledGlyph = icon.pixmap(size, devicePixelRatio(), QIcon::Normal);
  FDisabledGlyph = icon.pixmap(size, devicePixelRatio(), QIcon::Disabled);
  update();
}

QPixmap TSpeedButton::CurrentGlyph() const {
  if (!isEnabled() && !FDisabledGlyph.isNull()) return FDisabledGlyph;
  return FEnabledGlyph;
}

QSize TSpeedButton::sizeHint() const {
  return {23, 22};
}

// A flat button draws its border only while the pointer is over it or while it is down.
void TSpeedButton::DrawFrame(QPainter& painter) const {
  const bool sunken = isChecked() || isDown();
  if (FFlat && !sunken && !(underMouse() && isEnabled())) return;
  const QColor light = palette().color(QPalette::Light);
  const QColor dark = palette().color(QPalette::Dark);
  const QRect r = rect().adjusted(0, 0, -1, -1);
  painter.setPen(sunken ? dark : light);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(sunken ? light : dark);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

void TSpeedButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  DrawFrame(painter);
  // A button reached by Tab shows that it has the focus, as the style's buttons do.
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
  const QPixmap glyph = CurrentGlyph();
  if (glyph.isNull()) return;
  const bool sunken = isChecked() || isDown();
  QPoint topLeft((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
  if (sunken) topLeft += QPoint(1, 1);
  painter.drawPixmap(topLeft, glyph);
}

}  // namespace kelvora
