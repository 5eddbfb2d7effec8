/*
 * Swaps a status-bar panel's text for the stopped-run notice and back, keeping the panel's own
 * text in a dynamic property in the meantime.
 */
#include "RunNotice.h"

#include <QVariant>

#include "qtplatform/StatusBar.h"

namespace kelvora {

namespace {

constexpr int kNoticePanel = 2;
// The panel's own text while the notice covers it.
constexpr const char* kOwnText = "kelvoraOwnText";

}  // namespace

void ShowRunStopped(TStatusBar& bar) {
  TStatusPanel* panel = bar.Panels(kNoticePanel);
  // Saving only once keeps a second stop in a row from storing the notice as the panel's own text.
  if (!panel->property(kOwnText).isValid()) panel->setProperty(kOwnText, panel->Text());
  panel->SetText(QString::fromUtf8(kRunStoppedNotice));
}

void ClearRunNotice(TStatusBar& bar) {
  TStatusPanel* panel = bar.Panels(kNoticePanel);
  const QVariant own = panel->property(kOwnText);
  if (!own.isValid()) return;
  panel->SetText(own.toString());
  panel->setProperty(kOwnText, QVariant());
}

}  // namespace kelvora
