/*
 * Builds a string grid on a model and a table view owned by a private Impl. When the model's first
 * column and first row are fixed, they are shown as the view's vertical and horizontal headers, so
 * grid column c is view column c minus FixedCols. Impl also serves the cell delegate: it supplies
 * edit masks and stores edited text, emitting editTextSet after each store. LetLastColumnFill,
 * once called, keeps the last column stretched to the view's right edge or to its widest text.
 */
#include "StringGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "GridCellDelegate.h"
#include "GridCellModel.h"
#include "GridView.h"

namespace kelvora {

// Declaration order matters: model comes before view, so it is built before the view that is given
// it.
struct TStringGrid::Impl final : IGridEditHost {
  explicit Impl(TStringGrid& owner)
      : grid(owner), view(new TGridView(model, &owner)), delegate(*this, nullptr) {
    view->setItemDelegate(&delegate);
  }

  QString EditMaskFor(const QModelIndex& index) override {
    // With no mask source the mask is empty.
    return editMasks ? editMasks(model.GridCol(index), model.GridRow(index)) : QString();
  }

  void StoreEditedText(const QModelIndex& index, const QString& text) override {
    const int col = model.GridCol(index);
    const int row = model.GridRow(index);
    // StoringEditedText is true only while this edit is written to the model.
    storing = true;
    model.SetText(col, row, text);
    storing = false;
    emit grid.editTextSet(col, row, text);
  }

  bool StoringEditedText() const override { return storing; }
  bool DrawsFocusSelected() const override { return options.testFlag(goDrawFocusSelected); }
  void LeaveTable(bool forward) override { view->FocusNeighbour(forward); }

  void ApplyOptions() {
    // Either line option turns on all grid lines.
    view->setShowGrid(options & (goVertLine | goHorzLine));
    view->setTabKeyNavigation(options.testFlag(goTabs));
    view->horizontalHeader()->setSectionResizeMode(
        options.testFlag(goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    const bool editing = options.testFlag(goEditing);
    // A click on a cell still selects just that cell; a click on the current one opens
    // its editor.
    view->setSelectionMode(options.testFlag(goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                                           : QAbstractItemView::SingleSelection);
    view->horizontalScrollBar()->setTracking(options.testFlag(goThumbTracking));
    view->verticalScrollBar()->setTracking(options.testFlag(goThumbTracking));
    view->SetAlwaysShowEditor(options.testFlag(goAlwaysShowEditor));
    view->SetEditing(editing);
    view->viewport()->update();
  }

  TStringGrid& grid;
  TGridCellModel model;
  TGridView* view;
  TGridCellDelegate delegate;
  TGridOptions options;
  bool storing = false;
  EditMaskSource editMasks;
};

TStringGrid::TStringGrid(QWidget* parent) : QWidget(parent), d_(new Impl(*this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(d_->view);
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(d_->view);
  SetBorder(false);
  // Fixed counts are set first, so the counts below keep at least one cell past them.
  d_->model.SetFixed(1, 1);
  SetColCount(5);
  SetRowCount(5);
  SetDefaultColWidth(64);
  SetDefaultRowHeight(24);
  SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
}

TStringGrid::~TStringGrid() {
  // The view is a child of the control and uses the model and delegate held in Impl, so it is
  // deleted before them rather than later by the QWidget destructor.
  delete d_->view;
  delete d_;
}

QString TStringGrid::Cells(int col, int row) const {
  return d_->model.Text(col, row);
}
void TStringGrid::SetCells(int col, int row, const QString& text) {
  d_->model.SetText(col, row, text);
}

int TStringGrid::RowCount() const {
  return d_->model.Rows();
}
void TStringGrid::SetRowCount(int rows, const QString& fill) {
  // At least one non-fixed row: 0 rows with one fixed row gives 2.
  d_->model.SetRows(std::max(rows, d_->model.FixedRows() + 1), fill);
}
int TStringGrid::ColCount() const {
  return d_->model.Cols();
}
void TStringGrid::SetColCount(int cols, const QString& fill) {
  d_->model.SetCols(std::max(cols, d_->model.FixedCols() + 1), fill);
}

void TStringGrid::InsertEmptyRow(int row) {
  d_->model.InsertRowAt(row);
}
void TStringGrid::RemoveRow(int row) {
  d_->model.RemoveRowAt(row);
}

void TStringGrid::SetFixedCols(int cols) {
  // Only 0 or 1 fixed column is allowed; the fixed column is drawn by the vertical header.
  d_->model.SetFixed(std::clamp(cols, 0, 1), d_->model.FixedRows());
  d_->view->verticalHeader()->setVisible(d_->model.FixedCols() > 0);
}

void TStringGrid::SetFixedRows(int rows) {
  d_->model.SetFixed(d_->model.FixedCols(), std::clamp(rows, 0, 1));
  d_->view->horizontalHeader()->setVisible(d_->model.FixedRows() > 0);
}

void TStringGrid::SetDefaultColWidth(int width) {
  QHeaderView* header = d_->view->horizontalHeader();
  header->setDefaultSectionSize(width);
  // Existing columns are resized too, and the fixed column (the vertical header) gets the same
  // width.
  for (int section = 0; section < header->count(); ++section) header->resizeSection(section, width);
  d_->view->verticalHeader()->setFixedWidth(width);
}

int TStringGrid::ColWidth(int col) const {
  // Grid column 0, when fixed, is the vertical header; other columns map down by the fixed count,
  // so col 3 with one fixed column is view column 2.
  if (col < d_->model.FixedCols()) return d_->view->verticalHeader()->width();
  return d_->view->columnWidth(col - d_->model.FixedCols());
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < d_->model.FixedCols())
    d_->view->verticalHeader()->setFixedWidth(width);
  else
    d_->view->setColumnWidth(col - d_->model.FixedCols(), width);
}

void TStringGrid::SetDefaultRowHeight(int height) {
  QHeaderView* header = d_->view->verticalHeader();
  header->setDefaultSectionSize(height);
  for (int section = 0; section < header->count(); ++section)
    header->resizeSection(section, height);
  d_->view->horizontalHeader()->setFixedHeight(height);
}

TGridOptions TStringGrid::Options() const {
  return d_->options;
}
void TStringGrid::SetOptions(TGridOptions options) {
  d_->options = options;
  d_->ApplyOptions();
}

int TStringGrid::Col() const {
  const QModelIndex current = d_->view->currentIndex();
  // With no current cell, this is the first non-fixed column.
  return current.isValid() ? d_->model.GridCol(current) : d_->model.FixedCols();
}

int TStringGrid::Row() const {
  const QModelIndex current = d_->view->currentIndex();
  return current.isValid() ? d_->model.GridRow(current) : d_->model.FixedRows();
}

void TStringGrid::SetCurrentCell(int col, int row) {
  const QModelIndex index = d_->model.IndexOf(col, row);
  if (index.isValid()) d_->view->setCurrentIndex(index);
}

TGridRect TStringGrid::Selection() const {
  const QItemSelection selection = d_->view->selectionModel()->selection();
  // When nothing is selected, the selection reads as the current cell alone.
  if (selection.isEmpty()) return {Col(), Row(), Col(), Row()};
  // Contiguous selection gives one rectangle; its pieces are joined all the same.
  TGridRect rect{INT_MAX, INT_MAX, -1, -1};
  for (const QItemSelectionRange& range : selection) {
    rect.Left = std::min(rect.Left, d_->model.GridCol(range.topLeft()));
    rect.Top = std::min(rect.Top, d_->model.GridRow(range.topLeft()));
    rect.Right = std::max(rect.Right, d_->model.GridCol(range.bottomRight()));
    rect.Bottom = std::max(rect.Bottom, d_->model.GridRow(range.bottomRight()));
  }
  return rect;
}

void TStringGrid::SetSelection(const TGridRect& rect) {
  const QModelIndex topLeft = d_->model.IndexOf(rect.Left, rect.Top);
  const QModelIndex bottomRight = d_->model.IndexOf(rect.Right, rect.Bottom);
  // A corner outside the grid leaves the selection as it was.
  if (!topLeft.isValid() || !bottomRight.isValid()) return;
  d_->view->selectionModel()->select(QItemSelection(topLeft, bottomRight),
                                     QItemSelectionModel::ClearAndSelect);
}

void TStringGrid::SetHeaderHints(const QStringList& hints) {
  d_->model.SetHeaderHints(hints);
}

bool TStringGrid::EditorMode() const {
  return d_->view->EditorOpen();
}
void TStringGrid::SetEditorMode(bool open) {
  if (open)
    d_->view->OpenEditor();
  else
    d_->view->CloseEditor();
}
QWidget* TStringGrid::InplaceEditor() const {
  return d_->view->Editor();
}

void TStringGrid::SetBorder(bool border) {
  d_->view->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TStringGrid::SetEditMasks(EditMaskSource masks) {
  d_->editMasks = std::move(masks);
}

void TStringGrid::SetTabStop(bool tabStop) {
  // With the tab stop off a click still focuses the grid; the view, which takes the focus, gets
  // the same policy.
  setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  d_->view->setFocusPolicy(focusPolicy());
}

bool TStringGrid::event(QEvent* event) {
  // The view takes the focus for the control: it follows the policy set on the control.
  if (event->type() == QEvent::Polish) d_->view->setFocusPolicy(focusPolicy());
  return QWidget::event(event);
}

std::string TStringGrid::Cell(int col, int row) const {
  return Cells(col, row).toStdString();
}
void TStringGrid::SetCell(int col, int row, const std::string& text) {
  SetCells(col, row, QString::fromStdString(text));
}

// The widest text of a column, or its title, as the view draws it: a margin each side of the
// text, and the grid line.
int TStringGrid::ContentWidth(int col) const {
  // Texts are laid out at fractional widths: rounded down, the widest would be elided by a
  // pixel.
  const QFontMetricsF metrics(d_->view->font());
  const QStyle* style = d_->view->style();
  // There is one margin each side, the focus frame's horizontal margin plus 1. A widest advance of
  // 52.3 rounds up to 53, and with a metric of 1 and grid lines shown the width is 53 + 4 + 1 =
  // 58.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, d_->view) + 1;
  int widest = 0;
  for (int row = d_->model.FixedRows(); row < RowCount(); ++row)
    widest =
        std::max(widest, static_cast<int>(std::ceil(metrics.horizontalAdvance(Cells(col, row)))));
  int width = widest + 2 * margin + (d_->view->showGrid() ? 1 : 0);
  // The header's size hint counts only for a non-fixed column while the title row is shown.
  if (d_->model.FixedRows() > 0 && col >= d_->model.FixedCols())
    width =
        std::max(width, d_->view->horizontalHeader()->sectionSizeHint(col - d_->model.FixedCols()));
  return width;
}

void TStringGrid::FitLastColumn() {
  // The vertical header is added back because ColWidth counts it as column 0. A viewport of 400
  // and a header of 64, with columns 0 to 3 at 64 each, give a fill of 464 - 256 - 2 = 206.
  const int client = d_->view->viewport()->width() + d_->view->verticalHeader()->width();
  int others = 0;
  for (int col = 0; col < ColCount() - 1; ++col) others += ColWidth(col);
  // The width is never below 1 and never narrower than the column's texts; when the texts are
  // wider, the view scrolls.
  const int fill = std::max(client - others - 2, 1);
  SetColWidth(ColCount() - 1, std::max(fill, ContentWidth(ColCount() - 1)));
}

// Texts change one cell at a time (a clear, a run's weights): the column is measured once
// they are all written, when the event loop next runs.
void TStringGrid::LetLastColumnFill() {
  auto* fit = new QTimer(this);
  fit->setSingleShot(true);
  fit->setInterval(0);
  connect(fit, &QTimer::timeout, this, [this] { FitLastColumn(); });
  // Each signal restarts the zero-interval single-shot timer, so a burst of changes leads to one
  // fit once control returns to the event loop.
  const auto schedule = [fit] { fit->start(); };
  // The timer is the context of these connections, so they end with it; the timer itself is
  // parented to the grid.
  connect(&d_->model, &QAbstractItemModel::dataChanged, fit, schedule);
  connect(&d_->model, &QAbstractItemModel::rowsInserted, fit, schedule);
  connect(&d_->model, &QAbstractItemModel::rowsRemoved, fit, schedule);
  connect(&d_->model, &TGridCellModel::HeaderTextChanged, fit, schedule);
  // A resized viewport is fitted at once, not deferred.
  d_->view->OnViewportResized = [this] { FitLastColumn(); };
  // A double click on the column's border fits it to its texts (the view's own reaction,
  // connected first); the column still reaches the list's right edge.
  connect(d_->view->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
          [this] { FitLastColumn(); });
  // A column wider than the view is scrolled through, not jumped over.
  d_->view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Fits the current contents now; later changes go through the timer.
  FitLastColumn();
}

}  // namespace kelvora
