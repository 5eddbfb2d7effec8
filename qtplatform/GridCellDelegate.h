#pragma once

// Draws the grid's cells and gives them the masked cell editor. The editor's mask is asked of
// the host each time an editor is placed on a cell; every change of its text, and its text
// when it leaves the cell, is handed to the host to store.

#include <QPointer>
#include <QStyledItemDelegate>

#include "MaskEdit.h"

namespace kelvora {

class IGridEditHost {
 public:
  virtual ~IGridEditHost() = default;
  virtual QString EditMaskFor(const QModelIndex& index) = 0;
  virtual void StoreEditedText(const QModelIndex& index, const QString& text) = 0;
  // While the host stores an edited text, the view must not reload the editor from the cell.
  virtual bool StoringEditedText() const = 0;
  // Without goDrawFocusSelected the current cell is drawn unselected.
  virtual bool DrawsFocusSelected() const = 0;
  // Ctrl+Tab or Ctrl+Shift+Tab in the editor: the focus leaves the table.
  virtual void LeaveTable(bool forward) = 0;
};

class TGridCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TGridCellDelegate(IGridEditHost& host, QObject* parent);

  TMaskEdit* Editor() const { return editor_; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // A cell whose text is cut shows its full text as a tooltip; other cells show none.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // Whether the cell's text is wider than the room the cell gives it, and so drawn elided.
  bool TextIsElided(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  // Whether part of the text cannot be seen: elided, or past the edge of the view.
  bool TextIsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

 protected:
  // A text too long for its cell ends in «…» at the right: never a number cut in half.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool eventFilter(QObject* editor, QEvent* event) override;

 private:
  // The room for the cell's text; `textWidth` receives the width the text needs.
  QRect TextRoom(const QStyleOptionViewItem& option, const QModelIndex& index,
                 int* textWidth) const;

  IGridEditHost& host_;
  mutable QPointer<TMaskEdit> editor_;
};

}  // namespace kelvora
