#pragma once

// A flat button that shows a glyph and never takes the focus. A glyph bitmap holds NumGlyphs
// cells of equal width side by side: the first is drawn while the button is enabled, the
// second (when there is one) while it is disabled; the colour of the bitmap's bottom-left
// pixel is transparent. With GroupIndex > 0 the button stays down: buttons of one parent that
// share a GroupIndex are exclusive, and AllowAllUp lets a click raise the down button again.
// Such a button is checkable, checked while down, so that screen readers tell its state.

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/NotifyEvent.h"

namespace kelvora {

class TSpeedButton : public QAbstractButton, public TObject {
 public:
  explicit TSpeedButton(QWidget* parent = nullptr);

  void SetGlyph(const QImage& bitmap, int numGlyphs = 2);
  // The icon's normal and disabled pictures at `size` in place of a glyph bitmap.
  void SetIconGlyph(const QIcon& icon, QSize size);
  // The image drawn in the current state (for tests and painting).
  QPixmap CurrentGlyph() const;

  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool allow) { FAllowAllUp = allow; }
  bool Down() const { return FDown; }
  void SetDown(bool down);
  bool Flat() const { return FFlat; }
  void SetFlat(bool flat) { FFlat = flat; }

  // Clicks the button as the user would: the group rules apply, then OnClick is raised.
  void Click();

  TNotifyEvent OnClick;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // Down follows the group rules in Click(), not Qt's own toggling.
  void nextCheckState() override {}

 private:
  void RaiseOthersInGroup();
  void DrawFrame(QPainter& painter) const;

  QPixmap FEnabledGlyph;
  QPixmap FDisabledGlyph;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FDown = false;
  bool FFlat = false;
  bool FHovered = false;
};

}  // namespace kelvora
