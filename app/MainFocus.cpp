/*
 * Chains the main window's buttons into the Tab order after veEffect, in the order listed, and
 * lets each of them take the focus by Tab only.
 */
#include "MainFocus.h"

#include "MainUnit.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {

void OrderKeyboardFocus(TfrmMain& window) {
  const QList<QWidget*> buttons = {window.btnGo,       window.btnClear, window.btnDepend,
                                   window.btnOpen,     window.btnSave,  window.btnImport,
                                   window.btnAnalysis, window.btnLimits};
  // Starting from veEffect puts the first button right after the inputs and leaves their own order
  // as it is.
  QWidget* previous = window.veEffect;
  for (QWidget* button : buttons) {
    button->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(previous, button);
    previous = button;
  }
}

}  // namespace kelvora
