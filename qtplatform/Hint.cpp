#include "Hint.h"

#include <QVariant>
#include <QWidget>

namespace kelvora {
namespace {
// Our own properties, so that Qt's status tips and tooltips do not act on their own.
constexpr const char* kHintProperty = "kelvoraHint";
constexpr const char* kShowHintProperty = "kelvoraShowHint";
}  // namespace

void SetHint(QWidget* control, const QString& hint) {
  control->setProperty(kHintProperty, hint);
  if (ShowHint(control)) control->setToolTip(hint);
}

QString Hint(const QWidget* control) {
  return control->property(kHintProperty).toString();
}

void SetShowHint(QWidget* control, bool show) {
  control->setProperty(kShowHintProperty, show);
  control->setToolTip(show ? Hint(control) : QString());
}

bool ShowHint(const QWidget* control) {
  return control->property(kShowHintProperty).toBool();
}

QString HintUnder(const QWidget* control) {
  for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    const QString hint = Hint(w);
    if (!hint.isEmpty()) return hint;
    if (w->isWindow()) break;
  }
  return {};
}

}  // namespace kelvora
