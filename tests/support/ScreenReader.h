#pragma once

// What a screen reader reads of a widget through Qt's accessibility: its name, then its
// description.

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace kelvora::testing {

inline QStringList ScreenReaderReads(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (accessible == nullptr) return {};
  return {accessible->text(QAccessible::Name), accessible->text(QAccessible::Description)};
}

}  // namespace kelvora::testing
