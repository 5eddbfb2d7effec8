#pragma once

// A caption drawn on its parent's background; it never takes the focus.

#include <QLabel>

#include "platform/NotifyEvent.h"

namespace kelvora {

class TLabel : public QLabel, public TObject {
 public:
  explicit TLabel(const QString& caption, QWidget* parent = nullptr);
};

}  // namespace kelvora
