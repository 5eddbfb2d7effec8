#include "StatusBar.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSizeGrip>

#include "Hint.h"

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

// Follows the control under the pointer from the enter, leave and move events of the
// status bar's window, and writes its hint into panel 0.
class TStatusBar::THintTracker : public QObject {
 public:
  explicit THintTracker(TStatusBar* bar) : QObject(bar), FBar(bar) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::MouseMove) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != FBar->window()) return false;
    FUnderPointer = ControlUnderPointer(widget, event);
    FBar->Panels(0)->SetText(FUnderPointer ? HintUnder(FUnderPointer) : QString());
    return false;
  }

 private:
  // A move may reach a parent of the control under the pointer (propagation, mouse grab):
  // the window's deepest child at the pointer is the control.
  static QWidget* ControlUnderPointer(QWidget* receiver, QEvent* event) {
    QWidget* window = receiver->window();
    switch (event->type()) {
      case QEvent::Enter:
        return receiver;
      case QEvent::Leave:  // the pointer is over the parent now, unless an enter follows
        return receiver->isWindow() ? nullptr : receiver->parentWidget();
      default: {
        const QPoint at =
            receiver->mapTo(window, static_cast<QMouseEvent*>(event)->position().toPoint());
        QWidget* child = window->childAt(at);
        return child != nullptr ? child : window;
      }
    }
  }

  TStatusBar* FBar;
  QPointer<QWidget> FUnderPointer;
};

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
  if (on == AutoHint()) return;
  if (on) {
    FHintTracker = new THintTracker(this);
  } else {
    delete FHintTracker;
    FHintTracker = nullptr;
  }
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
    FPanels[static_cast<size_t>(i)]->setGeometry(left, 2, kPanelWidths[i] - 2, h - 2);
    left += kPanelWidths[i];
  }
  FPanels[kPanelCount - 1]->setGeometry(left, 2, std::max(0, width() - left), h - 2);
  const QSize grip = FSizeGrip->sizeHint().boundedTo(QSize(h, h));
  FSizeGrip->setGeometry(width() - grip.width(), h - grip.height(), grip.width(), grip.height());
  FSizeGrip->raise();
}

}  // namespace kelvora
