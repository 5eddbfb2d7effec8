/*
 * Lays out three sunken text panels and a size grip by hand on every resize. It can copy its
 * window's status tips into the first panel through an event filter installed on that window.
 */
#include "StatusBar.h"

#include <QSizeGrip>
#include <QStatusTipEvent>

namespace kelvora {
namespace {
constexpr int kPanelWidths[] = {250, 110};
}  // namespace

TStatusPanel::TStatusPanel(Qt::Alignment alignment, QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAlignment(alignment | Qt::AlignVCenter);
  setIndent(2);
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  FPanels[0] = new TStatusPanel(Qt::AlignLeft, this);
  FPanels[1] = new TStatusPanel(Qt::AlignHCenter, this);
  FPanels[2] = new TStatusPanel(Qt::AlignHCenter, this);
  FSizeGrip = new QSizeGrip(this);
  PlacePanels();
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetAutoHint(bool on) {
  // Returns early, so the filter is never installed twice or removed when it is absent.
  if (on == AutoHint()) return;
  if (on) {
    FHintWindow = window();
    FHintWindow->installEventFilter(this);
  } else {
    FHintWindow->removeEventFilter(this);
    FHintWindow = nullptr;
  }
}

// A status tip no control took on its way up reaches the window.
bool TStatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FHintWindow && event->type() == QEvent::StatusTip)
    Panels(0)->SetText(static_cast<QStatusTipEvent*>(event)->tip());
  // The tip is only read: the base filter's result is passed on, so the event still reaches the
  // window.
  return QWidget::eventFilter(watched, event);
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlacePanels();
}

// Panel borders at 250 and 360 pixels; the last panel reaches the right end, under the grip.
void TStatusBar::PlacePanels() {
  const int h = height();
  int left = 0;
  for (int i = 0; i < kPanelCount - 1; ++i) {
    // Each fixed panel starts 2 pixels down and is 2 pixels narrower than its step, leaving a gap
    // before the next.
    FPanels[static_cast<size_t>(i)]->setGeometry(left, 2, kPanelWidths[i] - 2, h - 2);
    left += kPanelWidths[i];
  }
  FPanels[kPanelCount - 1]->setGeometry(left, 2, std::max(0, width() - left), h - 2);
  // The grip is kept no larger than the bar's height and is raised over the last panel it
  // overlaps.
  const QSize grip = FSizeGrip->sizeHint().boundedTo(QSize(h, h));
  FSizeGrip->setGeometry(width() - grip.width(), h - grip.height(), grip.width(), grip.height());
  FSizeGrip->raise();
}

}  // namespace kelvora
