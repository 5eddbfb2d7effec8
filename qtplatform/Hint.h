#pragma once

// Hints of the controls: a short text that the status bar's hint line shows while the
// pointer is over the control. A tooltip shows the same text, but only on controls that
// switch tooltips on for themselves.

#include <QString>

class QWidget;

namespace kelvora {

void SetHint(QWidget* control, const QString& hint);
QString Hint(const QWidget* control);

// Whether the control pops its hint up as a tooltip (off unless switched on).
void SetShowHint(QWidget* control, bool show);
bool ShowHint(const QWidget* control);

// The hint of `control`, or of its nearest enclosing control that has one; empty when none
// up to its window has one.
QString HintUnder(const QWidget* control);

}  // namespace kelvora
