#include "Panel.h"

#include "Align.h"
#include "Background.h"

namespace kelvora {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFocusPolicy(Qt::NoFocus);
  SetBevel(TBevel::bvNone);
}

void TPanel::SetBevel(TBevel bevel) {
  const bool lowered = bevel == TBevel::bvLowered;
  setFrameStyle(lowered ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
  setLineWidth(1);
  const int inset = lowered ? 1 : 0;
  EnableAlignment(this, QMargins(inset, inset, inset, inset));
}

void TPanel::SetColor(const QColor& color) {
  SetBackgroundColor(*this, color);
}

}  // namespace kelvora
