/*
 * Builds a caption that refuses the focus and sits at its top-left.
 */
#include "Label.h"

namespace kelvora {

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace kelvora
