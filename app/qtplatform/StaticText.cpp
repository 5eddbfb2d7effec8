/*
 * A read-only label in a sunken panel frame, with a fill colour set on demand.
 */
#include "StaticText.h"

namespace kelvora {

TStaticText::TStaticText(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setIndent(1);
}

void TStaticText::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
  // Without auto-fill the label would not paint the Window colour behind its text.
  setAutoFillBackground(true);
}

}  // namespace kelvora
