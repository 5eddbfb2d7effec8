/*
 * Keeps each control's hint as its status tip, and copies it into the tooltip only while a dynamic
 * property switches tooltips on.
 */
#include "Hint.h"

#include <QVariant>
#include <QWidget>

namespace kelvora {
namespace {
constexpr const char* kShowHintProperty = "kelvoraShowHint";
}  // namespace

void SetHint(QWidget* control, const QString& hint) {
  control->setStatusTip(hint);
  if (ShowHint(control)) control->setToolTip(hint);
}

QString Hint(const QWidget* control) {
  return control->statusTip();
}

void SetShowHint(QWidget* control, bool show) {
  control->setProperty(kShowHintProperty, show);
  // Switching off clears the tooltip; switching on copies the stored hint back into it.
  control->setToolTip(show ? Hint(control) : QString());
}

bool ShowHint(const QWidget* control) {
  return control->property(kShowHintProperty).toBool();
}

}  // namespace kelvora
