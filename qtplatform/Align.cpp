/*
 * Lays out a container's edge-aligned children. A TAlignController child object filters the
 * container's resize, layout and child events and calls Realign. Realign shrinks a free rectangle
 * by the inset, then by each top, bottom, left and right child in turn, and gives the rest to the
 * client children. Each control's alignment is a dynamic property, and a global lock count stops
 * every Realign while a TAlignmentLock lives.
 */
#include "Align.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace kelvora {
namespace {

constexpr const char* kAlignProperty = "kelvoraAlign";
int gAlignmentLocks = 0;  // main thread only, like every widget

// Realigns its container on resize and when children come or go.
// Q_OBJECT gives findChild the type to look for.
class TAlignController : public QObject {
  Q_OBJECT

 public:
  TAlignController(QWidget* container, QMargins inset)
      : QObject(container), FContainer(container), FInset(inset) {}

  QMargins Inset() const { return FInset; }
  void SetInset(QMargins inset) { FInset = inset; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == FContainer) {
      switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
          Realign(FContainer);
          break;
        default:
          break;
      }
    }
    // Returning false lets the container still receive every event; the filter only watches.
    return false;
  }

 private:
  QWidget* FContainer;
  QMargins FInset;
};

TAlignController* ControllerOf(const QWidget* container) {
  // Looked up among direct children only; EnableAlignment reuses the controller found here instead
  // of adding a second one.
  return container->findChild<TAlignController*>(QString(), Qt::FindDirectChildrenOnly);
}

// Children not yet shown count; only a child hidden on purpose leaves its place.
bool ExplicitlyHidden(const QWidget* w) {
  return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
}

std::vector<QWidget*> ChildrenAligned(QWidget* container, TAlign align) {
  std::vector<QWidget*> result;
  for (QObject* child : container->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w != nullptr && !w->isWindow() && !ExplicitlyHidden(w) && Align(w) == align)
      result.push_back(w);
  }
  // The control nearest to its edge goes first; ties keep the creation order.
  auto key = [align](const QWidget* w) {
    const QRect g = w->geometry();
    switch (align) {
      case TAlign::alTop:
        return g.top();
      case TAlign::alBottom:
        // Negated so that a larger bottom edge sorts first: bottoms at 100 and 80 give keys -100
        // and -80, so the lowest control takes the bottom edge.
        return -(g.top() + g.height());
      case TAlign::alLeft:
        return g.left();
      case TAlign::alRight:
        return -(g.left() + g.width());
      default:
        return 0;
    }
  };
  std::stable_sort(result.begin(), result.end(),
                   [&key](const QWidget* a, const QWidget* b) { return key(a) < key(b); });
  return result;
}

void PlaceEdgeAligned(QWidget* container, TAlign align, QRect& free) {
  for (QWidget* w : ChildrenAligned(container, align)) {
    const int h = w->height();
    const int width = w->width();
    switch (align) {
      case TAlign::alTop:
        w->setGeometry(free.left(), free.top(), free.width(), h);
        free.setTop(free.top() + h);
        break;
      case TAlign::alBottom:
        // QRect's bottom() is top + height - 1, hence the + 1: with free bottom 99 and h 20, the
        // child spans 80 to 99 and free ends at 79.
        w->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
        free.setBottom(free.bottom() - h);
        break;
      case TAlign::alLeft:
        w->setGeometry(free.left(), free.top(), width, free.height());
        free.setLeft(free.left() + width);
        break;
      case TAlign::alRight:
        w->setGeometry(free.right() + 1 - width, free.top(), width, free.height());
        free.setRight(free.right() - width);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void SetAlign(QWidget* control, TAlign align) {
  // An unset property reads back as 0, which is alNone.
  control->setProperty(kAlignProperty, static_cast<int>(align));
  // Realigns the parent only if it has a controller, since Realign returns early otherwise.
  if (QWidget* parent = control->parentWidget()) Realign(parent);
}

TAlign Align(const QWidget* control) {
  return static_cast<TAlign>(control->property(kAlignProperty).toInt());
}

void EnableAlignment(QWidget* container, QMargins clientInset) {
  if (TAlignController* controller = ControllerOf(container))
    controller->SetInset(clientInset);
  else
    container->installEventFilter(new TAlignController(container, clientInset));
  Realign(container);
}

void Realign(QWidget* container) {
  const TAlignController* controller = ControllerOf(container);
  // While any lock is held nothing moves, so the builder must call RealignTree after the lock
  // goes.
  if (controller == nullptr || gAlignmentLocks > 0) return;
  QRect free = container->rect().marginsRemoved(controller->Inset());
  // The order matters: top and bottom children span the full free width before left and right ones
  // take the height that is left.
  for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight})
    PlaceEdgeAligned(container, align, free);
  // Every client child gets the whole remaining rectangle, so several client children overlap.
  for (QWidget* w : ChildrenAligned(container, TAlign::alClient)) w->setGeometry(free);
}

void RealignTree(QWidget* root) {
  Realign(root);
  // Parents go first, so a child container is laid out within the size its parent has just given
  // it.
  for (QObject* child : root->children())
    if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow()) RealignTree(w);
}

TAlignmentLock::TAlignmentLock() {
  ++gAlignmentLocks;
}
TAlignmentLock::~TAlignmentLock() {
  --gAlignmentLocks;
}

}  // namespace kelvora

#include "Align.moc"
