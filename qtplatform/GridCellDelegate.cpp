#include "GridCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include "GridView.h"

namespace kelvora {

TGridCellDelegate::TGridCellDelegate(IGridEditHost& host, QObject* parent)
    : QStyledItemDelegate(parent), host_(host) {}

QWidget* TGridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                         const QModelIndex& index) const {
  auto* editor = new TMaskEdit(parent);
  // Reached through its table only: made after the window's Tab order was set, it would
  // otherwise take a place of its own in that order.
  editor->setFocusPolicy(Qt::ClickFocus);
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
  // A cell running past the view's right edge (a list's value column grown to a long value)
  // is drawn to that edge, so that its text ends in «…» there rather than being cut
  // mid-number; scrolled to, it shows whole, and its tooltip holds it.
  if (view) {
    const int edge = view->viewport()->rect().right();
    int width = 0;
    const QRect room = TextRoom(option, index, &width);
    if (cell.rect.left() < edge && room.left() + width - 1 > edge) cell.rect.setRight(edge);
  }
  QStyledItemDelegate::paint(painter, cell, index);
}

void TGridCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->textElideMode = Qt::ElideRight;
}

// The text room as the style draws a cell's text: the text rectangle less a margin each side.
QRect TGridCellDelegate::TextRoom(const QStyleOptionViewItem& option, const QModelIndex& index,
                                  int* textWidth) const {
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  const QWidget* widget = cell.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  *textWidth = cell.fontMetrics.horizontalAdvance(cell.text);
  return text.adjusted(margin, 0, -margin, 0);
}

bool TGridCellDelegate::TextIsElided(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  int width = 0;
  return width > TextRoom(option, index, &width).width();
}

bool TGridCellDelegate::TextIsCut(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  int width = 0;
  QRect room = TextRoom(option, index, &width);
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
    room &= view->viewport()->rect();
  return width > room.width();
}

bool TGridCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  if (index.isValid() && TextIsCut(option, index)) {
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                       option.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

namespace {
// Ctrl+С and Ctrl+М: the Russian layout's letters on the C and V keys.
bool IsCyrillicCopyOrPaste(const QKeyEvent& key) {
  return key.modifiers() == Qt::ControlModifier && (key.key() == 0x0421 || key.key() == 0x041C);
}
}  // namespace

// Tab in the editor moves to the next cell; with Ctrl it leaves the table. Losing the focus
// hands the editor's text back. Copy and paste keys and Esc are not claimed by the editor, so
// that a window's shortcut for them, where there is one, comes first (Esc then cancels the
// edit only where no shortcut takes it).
bool TGridCellDelegate::eventFilter(QObject* editor, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
        key->key() == Qt::Key_Escape || IsCyrillicCopyOrPaste(*key))
      return true;
  }
  bool forward = true;
  if (event->type() == QEvent::KeyPress &&
      TGridView::IsLeaveKey(*static_cast<QKeyEvent*>(event), forward)) {
    host_.LeaveTable(forward);
    return true;
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

}  // namespace kelvora
