#pragma once

// Hints of the controls are their Qt status tips: the window's status line shows the tip of
// the control under the pointer (Qt sends it as the pointer enters and leaves the control). A
// tooltip shows the same text, but only on controls that switch tooltips on for themselves.

#include <QString>

class QWidget;

namespace kelvora {

void SetHint(QWidget* control, const QString& hint);
QString Hint(const QWidget* control);

// Whether the control pops its hint up as a tooltip (off unless switched on).
void SetShowHint(QWidget* control, bool show);
bool ShowHint(const QWidget* control);

}  // namespace kelvora
