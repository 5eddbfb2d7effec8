#include "GridCellDelegate.h"

#include <QAbstractItemView>

namespace kelvora {

TGridCellDelegate::TGridCellDelegate(IGridEditHost& host, QObject* parent)
    : QStyledItemDelegate(parent), host_(host) {}

QWidget* TGridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                         const QModelIndex& index) const {
  auto* editor = new TMaskEdit(parent);
  editor->SetEditMask(host_.EditMaskFor(index));
  const QPersistentModelIndex cell(index);
  connect(editor, &TMaskEdit::MaskedTextChanged, this, [this, cell](const QString& text) {
    if (cell.isValid()) host_.StoreEditedText(cell, text);
  });
  editor_ = editor;
  return editor;
}

void TGridCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  if (editor == editor_) editor_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void TGridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (host_.StoringEditedText()) return;
  static_cast<TMaskEdit*>(editor)->SetMaskedText(index.data(Qt::EditRole).toString());
}

// Leaving a cell hands its text back. A cell the user did not change gets its own text
// again, never the editor's fitting of it: a visit alone must not rewrite a cell.
void TGridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                                     const QModelIndex& index) const {
  const auto* edit = static_cast<TMaskEdit*>(editor);
  host_.StoreEditedText(
      index, edit->EditedByUser() ? edit->MaskedText() : index.data(Qt::EditRole).toString());
}

void TGridCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& /*index*/) const {
  editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
}

void TGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyleOptionViewItem cell(option);
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  if (!host_.DrawsFocusSelected() && view && view->currentIndex() == index)
    cell.state &= ~QStyle::State_Selected;
  QStyledItemDelegate::paint(painter, cell, index);
}

}  // namespace kelvora
