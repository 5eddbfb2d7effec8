#pragma once

// A plain container with an optional 1-pixel lowered bevel and its own background colour. A
// layout set on it fills the whole panel less its layout's margins, whatever the style's frame.

#include <QColor>
#include <QFrame>

#include "platform/NotifyEvent.h"

namespace kelvora {

enum class TBevel { bvNone, bvLowered };

class TPanel : public QFrame, public TObject {
 public:
  explicit TPanel(QWidget* parent = nullptr);

  void SetBevel(TBevel bevel);
  // The border that a laid-out child leaves free: the bevel's pixel, or none.
  QMargins ClientInset() const;
  void SetColor(const QColor& color);
};

}  // namespace kelvora
