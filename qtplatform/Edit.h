#pragma once

// A one-line text edit whose typed characters pass OnKeyPress first.

#include <QLineEdit>

#include "KeyEvents.h"
#include "platform/NotifyEvent.h"

namespace kelvora {

class TEdit : public QLineEdit, public TObject {
 public:
  explicit TEdit(QWidget* parent = nullptr);

  TKeyPressEvent OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kelvora
