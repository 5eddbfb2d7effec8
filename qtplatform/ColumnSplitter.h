#pragma once

// Columns side by side with thin handles between them that resize the two columns beside a
// handle live while it is dragged. Each handle has a limit that both of its columns keep: a
// drag past it stops there, and no column ever collapses or is pushed by another handle.

#include <QSplitter>
#include <QSplitterHandle>

namespace kelvora {

class ColumnSplitterHandle : public QSplitterHandle {
  Q_OBJECT

 public:
  explicit ColumnSplitterHandle(QSplitter* parent);

  int MinSize() const { return minSize_; }
  void SetMinSize(int size) { minSize_ = size; }

  // Exactly the splitter's handle width, whatever the style would add.
  QSize sizeHint() const override;

 protected:
  // A plain bar: the form's background shows through, as between any two of its controls.
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Qt widens a thin handle's grab area over the columns beside it; this one keeps exactly
  // its own pixels, so that the columns' edges stay where they are.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FollowPointer(const QMouseEvent& event);

  int minSize_ = 30;
  int pressOffset_ = -1;  // where the handle was grabbed; -1 while the button is up
};

class ColumnSplitter : public QSplitter {
  Q_OBJECT

 public:
  explicit ColumnSplitter(QWidget* parent = nullptr);

  // The handle on the left of column `index` (1 to count() - 1).
  ColumnSplitterHandle* Handle(int index) const;

 protected:
  QSplitterHandle* createHandle() override;
};

}  // namespace kelvora
