/*
 * Builds a top-left aligned caption inside a one-pixel sunken panel that takes no focus, and
 * colours its background on request.
 */
#include "StaticText.h"

#include "Background.h"

namespace kelvora {

TStaticText::TStaticText(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setIndent(1);
}

void TStaticText::SetColor(const QColor& color) {
  SetBackgroundColor(*this, color);
}

}  // namespace kelvora
