#pragma once
// The application icon, drawn at any size: the window's icons in res/ and the desktop's icons
// made at build time come from this one drawing.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRectF>

namespace kelvora {

// A pie of three shares over a rounded sheet: a portfolio. Drawn on a 48-unit grid, scaled.
inline QImage DrawAppIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 48.0, size / 48.0);
  p.setPen(QPen(QColor(30, 60, 110), 2));
  p.setBrush(QColor(245, 245, 235));
  p.drawRoundedRect(QRectF(2, 2, 44, 44), 6, 6);
  const QRectF pie(8, 8, 32, 32);
  const QColor colors[] = {QColor(40, 160, 60), QColor(220, 170, 30), QColor(40, 100, 200)};
  const int spans[] = {170, 110, 80};
  int start = 90;
  p.setPen(QPen(Qt::white, 1.5));
  for (int i = 0; i < 3; ++i) {
    p.setBrush(colors[i]);
    p.drawPie(pie, start * 16, spans[i] * 16);
    start += spans[i];
  }
  p.end();
  return icon;
}

}  // namespace kelvora
