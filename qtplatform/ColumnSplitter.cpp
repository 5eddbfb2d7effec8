/*
 * Replaces QSplitter's handle dragging with its own. Each handle records where inside itself it
 * was grabbed. On each move and on release, FollowPointer moves the splitter to the pointer less
 * that offset, clamped so both neighbouring columns keep the handle's minimum size.
 */
#include "ColumnSplitter.h"

#include <QMouseEvent>
#include <algorithm>

namespace kelvora {

ColumnSplitterHandle::ColumnSplitterHandle(QSplitter* parent)
    : QSplitterHandle(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::NoFocus);
}

QSize ColumnSplitterHandle::sizeHint() const {
  return {splitter()->handleWidth(), QSplitterHandle::sizeHint().height()};
}

void ColumnSplitterHandle::paintEvent(QPaintEvent* /*event*/) {}

void ColumnSplitterHandle::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);  // NOLINT(bugprone-parent-virtual-call): skips the widening
}

void ColumnSplitterHandle::mousePressEvent(QMouseEvent* event) {
  // The offset is within the handle, so the grab point stays under the pointer during the drag.
  if (event->button() == Qt::LeftButton) pressOffset_ = qRound(event->position().x());
  QSplitterHandle::mousePressEvent(event);
}

void ColumnSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
  // QSplitterHandle's own move handling is not called, so only FollowPointer moves the handle.
  if (pressOffset_ >= 0 && (event->buttons() & Qt::LeftButton)) FollowPointer(*event);
}

void ColumnSplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (pressOffset_ >= 0 && event->button() == Qt::LeftButton) {
    FollowPointer(*event);
    pressOffset_ = -1;
  }
  QSplitterHandle::mouseReleaseEvent(event);
}

// The handle follows the pointer between the limits of the columns on either side.
void ColumnSplitterHandle::FollowPointer(const QMouseEvent& event) {
  QSplitter* columns = splitter();
  const int index = columns->indexOf(this);
  const QWidget* left = columns->widget(index - 1);
  const QWidget* right = columns->widget(index);
  if (left == nullptr || right == nullptr) return;
  const int pointer = columns->mapFromGlobal(event.globalPosition().toPoint()).x();
  const int lowest = left->x() + minSize_;
  // The right limit leaves the right column minSize_ pixels: a column ending at pixel 299, with a
  // minimum of 30 and a 4-pixel handle, gives 300 - 30 - 4 = 266.
  const int highest = right->geometry().right() + 1 - minSize_ - width();
  // When the two columns are too narrow for both limits, highest is raised to lowest, so the clamp
  // range stays valid and the handle stops at the left limit.
  moveSplitter(std::clamp(pointer - pressOffset_, lowest, std::max(lowest, highest)));
}

ColumnSplitter::ColumnSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  setChildrenCollapsible(false);
  setOpaqueResize(true);
}

ColumnSplitterHandle* ColumnSplitter::Handle(int index) const {
  return static_cast<ColumnSplitterHandle*>(handle(index));
}

QSplitterHandle* ColumnSplitter::createHandle() {
  return new ColumnSplitterHandle(this);
}

}  // namespace kelvora
