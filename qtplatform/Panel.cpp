/*
 * Sets up a focusless frame whose bevel is either none or a one-pixel sunken panel, and reports
 * how much of its edge that bevel takes from a laid-out child.
 */
#include "Panel.h"

#include "Background.h"

namespace kelvora {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_LayoutOnEntireRect);
  SetBevel(TBevel::bvNone);
}

void TPanel::SetBevel(TBevel bevel) {
  const bool lowered = bevel == TBevel::bvLowered;
  setFrameStyle(lowered ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
  setLineWidth(1);
}

QMargins TPanel::ClientInset() const {
  // Any frame style counts as the bevel's single pixel.
  const int inset = frameStyle() == QFrame::NoFrame ? 0 : 1;
  return {inset, inset, inset, inset};
}

void TPanel::SetColor(const QColor& color) {
  SetBackgroundColor(*this, color);
}

}  // namespace kelvora
