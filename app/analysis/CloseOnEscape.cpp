/*
 * Gives the window an action bound to Esc, in window-wide shortcut context, whose trigger closes
 * the window. The window is the action's parent.
 */
#include "app/analysis/CloseOnEscape.h"

#include <QAction>
#include <QWidget>

namespace kelvora {

void CloseOnEscape(QWidget* window) {
  auto* action = new QAction(QStringLiteral("Закрыть"), window);
  action->setObjectName(QStringLiteral("actCloseWindow"));
  action->setShortcut(QKeySequence(Qt::Key_Escape));
  action->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(action, &QAction::triggered, window, &QWidget::close);
  window->addAction(action);
}

}  // namespace kelvora
