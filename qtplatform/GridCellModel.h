#pragma once

// The texts of a string grid, fixed cells included, addressed (column, row). The item model
// shows only the cells below and right of the fixed row and column; the fixed texts are its
// header data, and cell (0, 0) is read by the view's corner. A header text change is told by
// HeaderTextChanged rather than headerDataChanged, which would make the views lay out and
// repaint everything (the view repaints just the section).

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace kelvora {

class TGridCellModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TGridCellModel(QObject* parent = nullptr);

  int Rows() const { return static_cast<int>(cells_.size()); }
  int Cols() const { return cols_; }
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  void SetFixed(int cols, int rows);
  void SetEditable(bool editable) { editable_ = editable; }

  const QString& Text(int col, int row) const;
  void SetText(int col, int row, const QString& text);
  // Add or remove rows (columns) at the end as one range, so that views and screen readers
  // hear of one change however many there are. New cells outside the fixed row and column
  // hold `fill`.
  void SetRows(int rows, const QString& fill = QString());
  void SetCols(int cols, const QString& fill = QString());
  void InsertRowAt(int row);
  // Tooltips of the headers: hints[k] for row k and column k.
  void SetHeaderHints(const QStringList& hints);
  void RemoveRowAt(int row);

  QModelIndex IndexOf(int col, int row) const;
  int GridCol(const QModelIndex& index) const { return index.column() + fixedCols_; }
  int GridRow(const QModelIndex& index) const { return index.row() + fixedRows_; }

  // Each cell's index carries an id of its own, mixed from its row and column. Qt keeps
  // persistent indexes (a screen reader's cache holds one a cell) in a hash keyed by row * 16
  // + column + id: with the id 0 the keys of a large table crowd together, and removing rows
  // with 10000 cells read took minutes. Spread apart, it takes a millisecond.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void CornerChanged();
  void HeaderTextChanged(Qt::Orientation orientation, int section);

 private:
  bool Contains(int col, int row) const;

  std::vector<std::vector<QString>> cells_;  // [row][col]
  int cols_ = 0;
  int fixedCols_ = 0;
  int fixedRows_ = 0;
  bool editable_ = false;
  QStringList headerHints_;
};

}  // namespace kelvora
