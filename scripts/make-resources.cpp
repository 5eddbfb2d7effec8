// Draws the window's resources into res/: the button glyphs, the table cursor, the application
// icon and the search animation. Run through scripts/make-resources.sh; the output is
// committed, so the build does not need this program.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

#include "res/AppIcon.h"

namespace {

QString gOutDir;

void Save(const QImage& image, const QString& file) {
  const QString path = gOutDir + QLatin1Char('/') + file;
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  std::printf("%s\n", qPrintable(path));
}

// The disabled cell: every pixel but the transparent colour turned into its grey.
QImage Greyed(const QImage& cell, QRgb transparent) {
  QImage grey = cell.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) {
      const QRgb c = grey.pixel(x, y);
      if ((c & RGB_MASK) == (transparent & RGB_MASK)) continue;
      const int g = 96 + qGray(c) * 128 / 255;
      grey.setPixel(x, y, qRgb(g, g, g));
    }
  return grey;
}

// Two cells side by side: the picture and its grey copy, saved as a 24-bit bitmap.
void SaveTwoCellGlyph(const QString& file, QSize cellSize, QRgb transparent,
                      const std::function<void(QPainter&)>& draw) {
  QImage cell(cellSize, QImage::Format_RGB32);
  cell.fill(transparent);
  {
    QPainter p(&cell);
    draw(p);
  }
  QImage glyph(cellSize.width() * 2, cellSize.height(), QImage::Format_RGB888);
  QPainter p(&glyph);
  p.drawImage(0, 0, cell);
  p.drawImage(cellSize.width(), 0, Greyed(cell, transparent));
  p.end();
  Save(glyph, file);
}

// A disc inside a 27 x 24 cell; drawn without smoothing so that no edge pixel mixes with the
// transparent colour.
void DrawDisc(QPainter& p, const QColor& fill) {
  p.setPen(QPen(fill.darker(150), 1));
  p.setBrush(fill);
  p.drawEllipse(QRect(3, 1, 21, 21));
  p.setPen(Qt::NoPen);
  p.setBrush(fill.lighter(140));
  p.drawEllipse(QRect(7, 3, 9, 5));
}

void MakeRunGlyph() {
  SaveTwoCellGlyph("bmpBtnRun.bmp", {27, 24}, qRgb(0, 0, 0), [](QPainter& p) {
    DrawDisc(p, QColor(40, 160, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPolygon arrow({{8, 10}, {13, 10}, {13, 6}, {19, 11}, {13, 16}, {13, 12}, {8, 12}});
    p.drawPolygon(arrow);
  });
}

void MakeStopGlyph() {
  SaveTwoCellGlyph("bmpBtnStop.bmp", {27, 24}, qRgb(0, 0, 0), [](QPainter& p) {
    DrawDisc(p, QColor(200, 40, 40));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(10, 8, 17, 15);
    p.drawLine(17, 8, 10, 15);
  });
}

// A green eraser lying over a line that it has half rubbed out.
void MakeClearGlyph() {
  SaveTwoCellGlyph("glyphClear.bmp", {27, 24}, qRgb(255, 0, 255), [](QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawLine(2, 20, 11, 20);
    p.setPen(QPen(QColor(20, 90, 30), 1));
    p.setBrush(QColor(60, 180, 80));
    p.drawPolygon(QPolygon({{10, 18}, {18, 6}, {25, 10}, {17, 22}}));
    p.setBrush(QColor(230, 230, 230));
    p.drawPolygon(QPolygon({{6, 17}, {10, 11}, {15, 14}, {11, 20}}));
  });
}

// Two interlocked grey links in an 8 x 18 bitmap.
void MakeDependGlyph() {
  QImage glyph(8, 18, QImage::Format_RGB888);
  glyph.fill(QColor(255, 0, 255));
  QPainter p(&glyph);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(80, 80, 80), 2));
  p.drawRoundedRect(QRect(1, 1, 5, 9), 2, 2);
  p.setPen(QPen(QColor(140, 140, 140), 2));
  p.drawRoundedRect(QRect(1, 7, 5, 9), 2, 2);
  p.setPen(QPen(QColor(80, 80, 80), 2));
  p.drawLine(2, 8, 5, 8);
  p.end();
  Save(glyph, "glyphDepend.bmp");
}

// A white thick cross, black outline, black shadow right and below; 15 x 15 in the top-left
// corner of a 32 x 32 cursor whose hot spot is that corner.
void MakeTableCursor() {
  QImage cursor(32, 32, QImage::Format_ARGB32);
  cursor.fill(Qt::transparent);
  QPainter p(&cursor);
  const QPolygon cross({{5, 0},
                        {9, 0},
                        {9, 5},
                        {14, 5},
                        {14, 9},
                        {9, 9},
                        {9, 14},
                        {5, 14},
                        {5, 9},
                        {0, 9},
                        {0, 5},
                        {5, 5}});
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawPolygon(cross.translated(1, 1));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(cross);
  p.end();
  cursor.setText("HotSpot", "0,0");
  Save(cursor, "curTable.png");
}

void MakeIcon(int size) {
  Save(kelvora::DrawAppIcon(size), QString("MAINICON_%1.png").arg(size));
}

// A magnifying glass circling over a sheet of text, one frame of `count`.
QImage SearchFrame(int index, int count) {
  QImage frame(40, 40, QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  QPainter p(&frame);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6.5, 3.5, 22, 30));
  p.setPen(QPen(QColor(160, 170, 190), 1.5));
  for (int line = 0; line < 6; ++line)
    p.drawLine(QPointF(10, 9 + line * 4), QPointF(25, 9 + line * 4));
  const double angle = 2 * M_PI * index / count;
  const QPointF lens(18 + 7 * std::cos(angle), 18 + 7 * std::sin(angle));
  p.setPen(QPen(QColor(90, 60, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(lens + QPointF(5, 5), lens + QPointF(11, 11));
  p.setPen(QPen(QColor(40, 40, 60), 2));
  p.setBrush(QColor(170, 210, 255, 150));
  p.drawEllipse(lens, 6.5, 6.5);
  p.end();
  return frame;
}

void MakeSearchClip() {
  constexpr int kFrames = 12;
  for (int i = 0; i < kFrames; ++i)
    Save(SearchFrame(i, kFrames), QString("aviFindFile_%1.png").arg(i, 2, 10, QLatin1Char('0')));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  gOutDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("res");
  QDir().mkpath(gOutDir);
  MakeRunGlyph();
  MakeStopGlyph();
  MakeClearGlyph();
  MakeDependGlyph();
  MakeTableCursor();
  for (int size : {16, 32, 48}) MakeIcon(size);
  MakeSearchClip();
  return 0;
}
