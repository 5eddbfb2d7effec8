#pragma once

// A flat tool button that shows a glyph and draws its own thin frame. A glyph bitmap holds
// NumGlyphs cells of equal width side by side: the first is drawn while the button is enabled,
// the second (when there is one) while it is disabled; the colour of the bitmap's bottom-left
// pixel is transparent. A button that stays down is checkable (checked while down), so that
// screen readers tell its state; exclusive buttons share a QButtonGroup.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace kelvora {

class TSpeedButton : public QToolButton {
 public:
  explicit TSpeedButton(QWidget* parent = nullptr);

  void SetGlyph(const QImage& bitmap, int numGlyphs = 2);
  // The icon's normal and disabled pictures at `size` in place of a glyph bitmap.
  void SetIconGlyph(const QIcon& icon, QSize size);
  // The image drawn in the current state (for tests and painting).
  QPixmap CurrentGlyph() const;

  bool Down() const { return isChecked(); }
  bool Flat() const { return FFlat; }
  void SetFlat(bool flat) { FFlat = flat; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawFrame(QPainter& painter) const;

  QPixmap FEnabledGlyph;
  QPixmap FDisabledGlyph;
  bool FFlat = false;
};

}  // namespace kelvora
