#pragma once

// A read-only text in a sunken box with its own background colour. text()/setText() are the
// caption.

#include <QColor>
#include <QLabel>

namespace kelvora {

class TStaticText : public QLabel {
 public:
  explicit TStaticText(const QString& caption, QWidget* parent = nullptr);

  void SetColor(const QColor& color);
};

}  // namespace kelvora
