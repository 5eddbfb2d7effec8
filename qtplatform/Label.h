#pragma once

// A caption drawn on its parent's background; it never takes the focus.

#include <QLabel>

namespace kelvora {

class TLabel : public QLabel {
 public:
  explicit TLabel(const QString& caption, QWidget* parent = nullptr);
};

}  // namespace kelvora
