/*
 * Resizes a side-aligned neighbour while the left button drags the bar. The press finds the
 * neighbour and records the start pointer, size and upper limit; each move and the release resize
 * it through ResizeTo, and the release ends the drag.
 */
#include "Splitter.h"

#include <QMouseEvent>
#include <algorithm>

#include "Align.h"

namespace kelvora {

TSplitter::TSplitter(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SplitHCursor);
  setFocusPolicy(Qt::NoFocus);
}

QWidget* TSplitter::FindResizedControl() const {
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return nullptr;
  const TAlign side = Align(this);
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || w == this || !w->isVisible() || Align(w) != side) continue;
    // Adjacent means touching edges: a left-aligned control at x 0 and width 100 ends at 99, so it
    // is found for a bar at x 100.
    if (side == TAlign::alLeft && w->geometry().right() + 1 == x()) return w;
    if (side == TAlign::alRight && w->x() == geometry().right() + 1) return w;
  }
  return nullptr;
}

// The parent's width less MinSize and less every other side-aligned control, so that the
// client-aligned control keeps at least MinSize.
int TSplitter::MaxSize() const {
  const QWidget* parent = parentWidget();
  int size = parent->width() - FMinSize;
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || w == FControl || !w->isVisible()) continue;
    const TAlign align = Align(w);
    // The bar itself is side-aligned, so its own width is subtracted too.
    if (align == TAlign::alLeft || align == TAlign::alRight) size -= w->width();
  }
  return size;
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  FControl = FindResizedControl();
  if (FControl == nullptr) return;
  // Global x, so the delta does not depend on the bar's own position during the drag.
  FStartPointerX = qRound(event->globalPosition().x());
  FStartSize = FControl->width();
  FMaxSize = MaxSize();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (FControl != nullptr && (event->buttons() & Qt::LeftButton))
    ResizeTo(qRound(event->globalPosition().x()));
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (FControl != nullptr && event->button() == Qt::LeftButton) {
    ResizeTo(qRound(event->globalPosition().x()));
    FControl = nullptr;
  }
}

// A drag past a limit stops at the limit; the control never snaps closed.
void TSplitter::ResizeTo(int pointerX) {
  const int delta = pointerX - FStartPointerX;
  const int wanted = Align(this) == TAlign::alLeft ? FStartSize + delta : FStartSize - delta;
  // The upper bound is never below MinSize, which keeps the clamp range valid. Start 100 and a
  // drag of +40 on a left bar give 140, cut to 120 when the limit is 120.
  const int size = std::clamp(wanted, FMinSize, std::max(FMinSize, FMaxSize));
  if (size == FControl->width()) return;
  FControl->resize(size, FControl->height());
  Realign(parentWidget());
}

}  // namespace kelvora
