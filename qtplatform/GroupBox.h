#pragma once

// A framed container with a caption; aligned children fill the frame below the caption.

#include <QColor>
#include <QGroupBox>

namespace kelvora {

class TGroupBox : public QGroupBox {
 public:
  explicit TGroupBox(const QString& caption, QWidget* parent = nullptr);

  void SetColor(const QColor& color);

 protected:
  // The classic look: an etched frame from half the caption's height down, the caption
  // breaking it 8 pixels from the left.
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvora
