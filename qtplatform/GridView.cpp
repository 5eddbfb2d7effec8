#include "GridView.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <algorithm>

#include "GridCellDelegate.h"
#include "GridCellModel.h"
#include "MaskEdit.h"

namespace kelvora {

namespace {

// The grid gives its headers fixed sizes: measuring every section's text for a size hint at
// each change of the row count would cost more than the whole resize. A title that is cut
// (its section narrower than its text, or partly scrolled away) shows itself as a tooltip.
class TFixedSizeHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;
  QSize sizeHint() const override { return {minimumWidth(), minimumHeight()}; }

 protected:
  bool viewportEvent(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QHeaderView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int section = logicalIndexAt(help->pos());
    if (section >= 0 && TitleIsCut(section))
      QToolTip::showText(help->globalPos(), model()->headerData(section, orientation()).toString(),
                         viewport());
    else
      QToolTip::hideText();
    return true;
  }

  // The style shades the whole header strip; past the last section the grid's own colour
  // shows, as in the cells' area beside it.
  void paintEvent(QPaintEvent* event) override {
    QHeaderView::paintEvent(event);
    const QRect empty = EmptyArea();
    if (empty.isEmpty()) return;
    QPainter painter(viewport());
    painter.fillRect(empty, palette().color(QPalette::Base));
  }

 private:
  // Across the text: the part of a column's section in view, or a row header's width.
  bool TitleIsCut(int section) const {
    int shown = viewport()->width();
    if (orientation() == Qt::Horizontal) {
      const int start = sectionViewportPosition(section);
      shown = std::min(start + sectionSize(section), shown) - std::max(start, 0);
    }
    const QString title = model()->headerData(section, orientation()).toString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return fontMetrics().horizontalAdvance(title) + 2 * margin > shown;
  }

  QRect EmptyArea() const {
    const QRect all = viewport()->rect();
    const int end = length() - offset();
    if (orientation() == Qt::Vertical) return all.adjusted(0, std::max(end, 0), 0, 0);
    if (isRightToLeft()) return all.adjusted(0, 0, -std::max(end, 0), 0);
    return all.adjusted(std::max(end, 0), 0, 0, 0);
  }
};

}  // namespace

TGridView::TGridView(TGridCellModel& model, QWidget* parent) : QTableView(parent), cells_(model) {
  setHorizontalHeader(new TFixedSizeHeader(Qt::Horizontal, this));
  setVerticalHeader(new TFixedSizeHeader(Qt::Vertical, this));
  setModel(&model);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(SingleSelection);
  setWordWrap(false);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Past the last row or column the grid shows its own colour, not header shading.
  horizontalHeader()->viewport()->setBackgroundRole(QPalette::Base);
  verticalHeader()->viewport()->setBackgroundRole(QPalette::Base);
  setCornerButtonEnabled(false);
  corner_ = findChild<QAbstractButton*>();
  if (corner_) corner_->installEventFilter(this);
  connect(&model, &TGridCellModel::CornerChanged, this, [this] {
    if (corner_) corner_->update();
  });
  connect(&model, &TGridCellModel::HeaderTextChanged, this, &TGridView::UpdateHeaderSection);
  connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex&, int first, int) { NoteCountChange(Qt::Vertical, first); });
  connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int) { NoteCountChange(Qt::Vertical, first); });
  connect(&model, &QAbstractItemModel::columnsAboutToBeInserted, this,
          [this](const QModelIndex&, int first, int) { NoteCountChange(Qt::Horizontal, first); });
  connect(&model, &QAbstractItemModel::columnsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int) { NoteCountChange(Qt::Horizontal, first); });
  // Connected after the headers' own handlers, so these run once the headers have counted.
  for (auto counted : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                       &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
    connect(&model, counted, this, &TGridView::ResumeHeaderUpdates);
  connect(&model, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { layoutChangedInView_ = true; });
  connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, this,
          [this] { layoutChangedInView_ = true; });
}

void TGridView::UpdateHeaderSection(Qt::Orientation orientation, int section) {
  QHeaderView* header = orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  const int position = header->sectionViewportPosition(section);
  const int size = header->sectionSize(section);
  const QRect rect = orientation == Qt::Horizontal
                         ? QRect(position, 0, size, header->viewport()->height())
                         : QRect(0, position, header->viewport()->width(), size);
  header->viewport()->update(rect);
}

void TGridView::NoteCountChange(Qt::Orientation orientation, int first) {
  const bool rows = orientation == Qt::Vertical;
  const int lastShown = rows ? rowAt(viewport()->height() - 1) : columnAt(viewport()->width() - 1);
  if (!isVisible() || lastShown < 0 || first <= lastShown) {
    layoutChangedInView_ = true;
    return;
  }
  countChangedOutOfView_ = true;
  // The header would repaint all its sections for sections that are not shown.
  QWidget* sections = (rows ? verticalHeader() : horizontalHeader())->viewport();
  if (sections->updatesEnabled()) {
    sections->setAttribute(Qt::WA_UpdatesDisabled, true);
    quietHeader_ = sections;
  }
}

void TGridView::ResumeHeaderUpdates() {
  if (quietHeader_) quietHeader_->setAttribute(Qt::WA_UpdatesDisabled, false);
  quietHeader_ = nullptr;
}

void TGridView::doItemsLayout() {
  if (countChangedOutOfView_ && !layoutChangedInView_) {
    countChangedOutOfView_ = false;
    updateGeometries();
    if (!verticalHeader()->updatesEnabled()) verticalHeader()->setUpdatesEnabled(true);
    return;
  }
  countChangedOutOfView_ = false;
  layoutChangedInView_ = false;
  QTableView::doItemsLayout();
}

void TGridView::SetEditing(bool editing) {
  if (editing == editing_) return;
  // Switched off first, so that closing the editor does not reopen it.
  editing_ = editing;
  cells_.SetEditable(editing);
  UpdateEditTriggers();
  if (editing)
    KeepEditorShown();
  else
    CloseEditor();
}

void TGridView::SetAlwaysShowEditor(bool always) {
  alwaysShowEditor_ = always;
  UpdateEditTriggers();
  KeepEditorShown();
}

void TGridView::UpdateEditTriggers() {
  EditTriggers triggers = NoEditTriggers;
  if (editing_) triggers = AnyKeyPressed | EditKeyPressed | DoubleClicked;
  if (editing_ && alwaysShowEditor_) triggers |= CurrentChanged;
  setEditTriggers(triggers);
}

bool TGridView::OpenEditor(bool entry) {
  if (!editing_) return false;
  if (!currentIndex().isValid()) setCurrentIndex(cells_.index(0, 0));
  openingForEntry_ = entry;
  const bool opened = currentIndex().isValid() && edit(currentIndex(), AllEditTriggers, nullptr);
  openingForEntry_ = false;
  return opened;
}

bool TGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool wasOpen = EditorOpen();
  const bool entry = openingForEntry_ || trigger == AnyKeyPressed || trigger == CurrentChanged;
  if (!QTableView::edit(index, trigger, event)) return false;
  if (auto* editor = qobject_cast<TMaskEdit*>(Editor()); editor && !wasOpen)
    editor->SetEntryMode(entry);
  return true;
}

QWidget* TGridView::Editor() const {
  const auto* delegate = qobject_cast<const TGridCellDelegate*>(itemDelegate());
  return delegate && EditorOpen() ? delegate->Editor() : nullptr;
}

void TGridView::CloseEditor() {
  QWidget* editor = Editor();
  if (!editor) return;
  commitData(editor);
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TGridView::KeepEditorShown() {
  // Only while the view itself holds the focus: a closing editor hands it back to the view
  // unless the focus went elsewhere (another control, another window, a hidden window).
  if (alwaysShowEditor_ && editing_ && isVisible() && hasFocus() && !EditorOpen()) OpenEditor(true);
}

QModelIndex TGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action != MoveNext && action != MovePrevious)
    return QTableView::moveCursor(action, modifiers);
  // Tab never leaves the table: past the last cell it comes back to the first value cell.
  const int rows = cells_.rowCount();
  const int cols = cells_.columnCount();
  if (rows == 0 || cols == 0) return {};
  const int count = rows * cols;
  const QModelIndex current = currentIndex();
  int linear = current.isValid() ? current.row() * cols + current.column() : -1;
  linear = action == MoveNext ? (linear + 1) % count : (linear - 1 + count) % count;
  return cells_.index(linear / cols, linear % cols);
}

bool TGridView::IsLeaveKey(const QKeyEvent& event, bool& forward) {
  if (!(event.modifiers() & Qt::ControlModifier)) return false;
  if (event.key() == Qt::Key_Backtab) {
    forward = false;
    return true;
  }
  if (event.key() != Qt::Key_Tab) return false;
  forward = !(event.modifiers() & Qt::ShiftModifier);
  return true;
}

void TGridView::FocusNeighbour(bool forward) {
  // The control is the grid that hands its focus to this view.
  QWidget* table = parentWidget() && parentWidget()->focusProxy() == this ? parentWidget() : this;
  for (QWidget* w = forward ? nextInFocusChain() : previousInFocusChain(); w != this;
       w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (w == table || table->isAncestorOf(w) || w->window() != window()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window())) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

void TGridView::keyPressEvent(QKeyEvent* event) {
  bool forward = true;
  if (IsLeaveKey(*event, forward)) {
    FocusNeighbour(forward);
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && editing_ && !EditorOpen()) {
    OpenEditor();
    return;
  }
  if (LeaveCellInEntryMode(event)) return;
  QTableView::keyPressEvent(event);
}

// Keys the open editor passed on: F2 turns entry mode into edit mode; Left and Right (only
// entry mode passes them on) hand the cell back and move. At the table's edge the cell is
// handed back all the same, so that what is typed next replaces it rather than mixing with
// it.
bool TGridView::LeaveCellInEntryMode(QKeyEvent* event) {
  auto* editor = qobject_cast<TMaskEdit*>(Editor());
  if (!editor) return false;
  if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && editor->EntryMode()) {
    editor->SetEntryMode(false);
    editor->deselect();
    editor->end(false);
    return true;
  }
  if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) return false;
  const QPersistentModelIndex cell = currentIndex();
  QTableView::keyPressEvent(event);
  if (currentIndex() == cell && Editor() == editor) {
    CloseEditor();
    KeepEditorShown();
  }
  event->accept();
  return true;
}

void TGridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex hit = indexAt(event->position().toPoint());
  pressedCurrent_ = hit.isValid() && hit == currentIndex() ? hit : QModelIndex();
  QTableView::mousePressEvent(event);
}

void TGridView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  const QModelIndex hit = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && pressedCurrent_.isValid() && hit == pressedCurrent_ &&
      !EditorOpen())
    OpenEditor();
  pressedCurrent_ = QModelIndex();
}

void TGridView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (!currentIndex().isValid() && cells_.rowCount() > 0 && cells_.columnCount() > 0)
    setCurrentIndex(cells_.index(0, 0));
  KeepEditorShown();
}

void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  KeepEditorShown();
}

void TGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  KeepEditorShown();
}

void TGridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (OnViewportResized) OnViewportResized();
}

bool TGridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == corner_ && event->type() == QEvent::Paint) {
    PaintCorner(corner_);
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

void TGridView::PaintCorner(QWidget* corner) {
  QStyleOptionHeader option;
  option.initFrom(corner);
  option.rect = corner->rect();
  option.position = QStyleOptionHeader::OnlyOneSection;
  option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.text = cells_.Text(0, 0);
  // The corner button is disabled so that it selects nothing; its text is not greyed.
  if (isEnabled()) option.state |= QStyle::State_Enabled;
  option.palette.setCurrentColorGroup(isEnabled() ? QPalette::Active : QPalette::Disabled);
  QPainter painter(corner);
  corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}

}  // namespace kelvora
