/*
 * Copies each string grid's accessible name and description onto the view that takes its focus,
 * and names each unnamed group box by its trimmed title.
 */
#include "ScreenReaderNames.h"

#include <QGroupBox>
#include <QWidget>

#include "qtplatform/StringGrid.h"

namespace kelvora {

void NameForScreenReaders(QWidget& window) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    auto* table = dynamic_cast<TStringGrid*>(control);
    QWidget* view = table != nullptr ? table->focusProxy() : nullptr;
    // Widgets that are not grids, and grids without a focus proxy, are skipped.
    if (view == nullptr) continue;
    view->setAccessibleName(table->accessibleName());
    view->setAccessibleDescription(table->accessibleDescription());
  }
  for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
    if (box->accessibleName().isEmpty()) box->setAccessibleName(box->title().trimmed());
  }
}

}  // namespace kelvora
