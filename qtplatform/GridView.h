#pragma once

// The table view behind TStringGrid: Tab and Shift+Tab cycle through the value cells while
// Ctrl+Tab and Ctrl+Shift+Tab leave the table for the next and previous control, a click
// on the current cell, F2, Enter or a typed character open the cell editor, the editor can be
// kept open while the view has the focus, and the corner shows cell (0, 0). An editor opened
// by typing, or kept shown by the view, is in entry mode (Left and Right hand the cell back
// and move); one opened by F2, Enter or a click is in edit mode (they move the caret). Rows and
// columns added or removed out of sight only update the scroll bars: a resize yields to the message
// loop after every few writes and must not repaint the whole table each time.

#include <QTableView>
#include <functional>

namespace kelvora {

class TGridCellModel;

class TGridView : public QTableView {
  Q_OBJECT

 public:
  explicit TGridView(TGridCellModel& model, QWidget* parent = nullptr);

  void SetEditing(bool editing);
  void SetAlwaysShowEditor(bool always);
  bool Editing() const { return editing_; }

  // Opens the editor on the current cell when editing is allowed, in edit mode unless
  // `entry`.
  bool OpenEditor(bool entry = false);
  // Hands the open editor's text to the cell and closes it.
  void CloseEditor();
  bool EditorOpen() const { return state() == EditingState; }
  // The open cell editor, or nullptr.
  QWidget* Editor() const;

  // Called after the viewport has been resized.
  std::function<void()> OnViewportResized;

  // Whether `event` is Ctrl+Tab (forward) or Ctrl+Shift+Tab, which leave the table.
  static bool IsLeaveKey(const QKeyEvent& event, bool& forward);
  // Gives the focus to the next (previous) control in the window's tab order that lies
  // outside the table and takes Tab focus.
  void FocusNeighbour(bool forward);

 protected:
  using QTableView::edit;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  void doItemsLayout() override;

 private:
  void KeepEditorShown();
  bool LeaveCellInEntryMode(QKeyEvent* event);
  void UpdateEditTriggers();
  void PaintCorner(QWidget* corner);
  void UpdateHeaderSection(Qt::Orientation orientation, int section);
  void NoteCountChange(Qt::Orientation orientation, int first);
  void ResumeHeaderUpdates();

  TGridCellModel& cells_;
  QWidget* corner_ = nullptr;
  bool editing_ = false;
  bool alwaysShowEditor_ = false;
  bool openingForEntry_ = false;
  QPersistentModelIndex pressedCurrent_;
  bool countChangedOutOfView_ = false;
  bool layoutChangedInView_ = false;
  QWidget* quietHeader_ = nullptr;
};

}  // namespace kelvora
