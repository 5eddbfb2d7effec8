#pragma once

// A plain container with an optional 1-pixel lowered bevel and its own background colour.

#include <QColor>
#include <QFrame>

namespace kelvora {

enum class TBevel { bvNone, bvLowered };

class TPanel : public QFrame {
 public:
  explicit TPanel(QWidget* parent = nullptr);

  // A lowered bevel also keeps aligned children 1 pixel inside the edge.
  void SetBevel(TBevel bevel);
  void SetColor(const QColor& color);
};

}  // namespace kelvora
