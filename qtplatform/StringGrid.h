#pragma once

// A string grid in the manner of a classic spreadsheet control: cells addressed (column, row),
// one fixed header row and column, in-place editing through a masked cell editor.

#include <QFlags>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/CellTable.h"
#include "platform/NotifyEvent.h"

namespace kelvora {

enum TGridOption : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  // A column's border in the title row is dragged to size it; a double click fits it to its
  // texts.
  goColSizing = 1u << 6,
  goEditing = 1u << 7,
  goTabs = 1u << 8,
  goAlwaysShowEditor = 1u << 9,
  goThumbTracking = 1u << 10,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

// A rectangle of cells, (column, row) of its corners, both inclusive.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

// Asked each time the cell editor is placed on a cell: set `value` to the cell's edit mask.
using TGetEditEvent = std::function<void(TObject* sender, int col, int row, QString& value)>;
// Raised each time the editor's text changes and when the editor leaves the cell; the grid
// has already stored `value` in the cell.
using TSetEditEvent = std::function<void(TObject* sender, int col, int row, const QString& value)>;

class TStringGrid : public QWidget, public TObject, public ICellTable {
 public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  QString Cells(int col, int row) const;
  // Writing from code raises no OnSetEditText.
  void SetCells(int col, int row, const QString& text);

  // Add or remove rows (columns) at the end, all at once; the new cells outside the fixed
  // row and column hold `fill`.
  int RowCount() const override;
  void SetRowCount(int rows, const QString& fill = QString());
  int ColCount() const;
  void SetColCount(int cols, const QString& fill = QString());
  void SetFixedCols(int cols);
  void SetFixedRows(int rows);
  void SetDefaultColWidth(int width);
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  void SetDefaultRowHeight(int height);

  TGridOptions Options() const;
  void SetOptions(TGridOptions options);

  // The current cell.
  int Col() const;
  int Row() const;
  void SetCurrentCell(int col, int row);

  // The selected block: with goRangeSelect a drag, Shift+click, Shift+arrows or Ctrl+A
  // select a rectangle; otherwise, or with nothing selected, the current cell.
  TGridRect Selection() const;
  void SetSelection(const TGridRect& rect);

  // A hint per row and column header, shown as its tooltip: hints[k] belongs to row k and
  // column k (the fixed ones included); an empty text shows none.
  void SetHeaderHints(const QStringList& hints);

  // Whether the cell editor is open; opening it on the current cell asks OnGetEditMask.
  bool EditorMode() const;
  void SetEditorMode(bool open);
  // The open cell editor, or nullptr.
  QWidget* InplaceEditor() const;

  // A border around the control; none by default, as every table of the window has none.
  void SetBorder(bool border);
  // Whether Tab brings the focus to the control (as the control's own focus policy does).
  void SetTabStop(bool tabStop);

  // The table interface of the calculator, in UTF-8.
  std::string Cell(int col, int row) const override;
  void SetCell(int col, int row, const std::string& text) override;

  TGetEditEvent OnGetEditMask;
  TSetEditEvent OnSetEditText;

 protected:
  bool event(QEvent* event) override;
  // The last column takes the client width that the others leave, less 2, and more when its
  // widest text or its title needs more (a horizontal scroll bar then shows the rest).
  void LetLastColumnFill();
  // The width column `col` needs to show its texts and its title uncut.
  int ContentWidth(int col) const;
  // Inserts an empty row before `row`; removes row `row`.
  void InsertEmptyRow(int row);
  void RemoveRow(int row);

 private:
  void FitLastColumn();

  struct Impl;
  Impl* d_;
};

}  // namespace kelvora
