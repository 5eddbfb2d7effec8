#pragma once

// Whether a grid cell's text is drawn cut, and the tooltip the cell shows, asked as the view
// asks: the cell's delegate with the cell's rectangle, a tooltip event at the cell's centre.

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolTip>

#include "qtplatform/GridCellDelegate.h"
#include "qtplatform/StringGrid.h"

namespace kelvora::testing {

inline QTableView* GridView(const TStringGrid* grid) {
  return qobject_cast<QTableView*>(grid->focusProxy());
}

// Cell (col, row) of the grid, counted with the fixed row and column.
inline QModelIndex GridIndex(const TStringGrid* grid, int col, int row) {
  return GridView(grid)->model()->index(row - 1, col - 1);
}

inline QStyleOptionViewItem CellOption(const TStringGrid* grid, int col, int row) {
  QTableView* view = GridView(grid);
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.widget = view;
  option.font = view->font();
  option.fontMetrics = view->fontMetrics();
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.rect = view->visualRect(GridIndex(grid, col, row));
  return option;
}

inline const TGridCellDelegate* CellDelegate(const TStringGrid* grid) {
  return qobject_cast<const TGridCellDelegate*>(GridView(grid)->itemDelegate());
}

// Drawn with an ellipsis: the cell is too narrow for its text.
inline bool CellTextIsElided(const TStringGrid* grid, int col, int row) {
  return CellDelegate(grid)->TextIsElided(CellOption(grid, col, row), GridIndex(grid, col, row));
}

// Not all of it in sight: elided, or partly scrolled out of the view.
inline bool CellTextIsCut(const TStringGrid* grid, int col, int row) {
  return CellDelegate(grid)->TextIsCut(CellOption(grid, col, row), GridIndex(grid, col, row));
}

// Asks the cell for its tooltip; returns the tooltip shown, or an empty text for none.
inline QString CellToolTip(const TStringGrid* grid, int col, int row) {
  QTableView* view = GridView(grid);
  const QPoint at = view->visualRect(GridIndex(grid, col, row)).center();
  QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Asks the title of column `col` for its tooltip, as CellToolTip does.
inline QString TitleToolTip(const TStringGrid* grid, int col) {
  QHeaderView* titles = GridView(grid)->horizontalHeader();
  const int section = col - 1;
  const QPoint at(titles->sectionViewportPosition(section) + 3, titles->height() / 2);
  QHelpEvent help(QEvent::ToolTip, at, titles->viewport()->mapToGlobal(at));
  QApplication::sendEvent(titles->viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace kelvora::testing
