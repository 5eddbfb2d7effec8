/*
 * Stores every text, fixed cells included, as rows of columns; the item model sees them shifted by
 * the fixed counts, and GridCol, GridRow and IndexOf convert between the two numberings. Changes
 * of size are announced to views only for the part that lies outside the fixed rows and columns,
 * while changes of text are told through dataChanged, HeaderTextChanged or CornerChanged depending
 * on which part the cell lies in.
 */
#include "GridCellModel.h"

namespace kelvora {

TGridCellModel::TGridCellModel(QObject* parent) : QAbstractTableModel(parent) {}

void TGridCellModel::SetFixed(int cols, int rows) {
  // A reset, since a change of fixed counts shifts every model index.
  beginResetModel();
  fixedCols_ = std::max(cols, 0);
  fixedRows_ = std::max(rows, 0);
  endResetModel();
}

bool TGridCellModel::Contains(int col, int row) const {
  return col >= 0 && row >= 0 && col < cols_ && row < Rows();
}

const QString& TGridCellModel::Text(int col, int row) const {
  static const QString kNone;
  // Out-of-range cells read as a static empty string, so the reference returned stays valid.
  if (!Contains(col, row)) return kNone;
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TGridCellModel::SetText(int col, int row, const QString& text) {
  if (!Contains(col, row)) return;
  cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
  // With one fixed row and column: (3, 0) tells HeaderTextChanged(Horizontal, 2), (0, 2) tells
  // (Vertical, 1), and (0, 0) CornerChanged.
  if (col >= fixedCols_ && row >= fixedRows_) {
    const QModelIndex index = IndexOf(col, row);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  } else if (row < fixedRows_ && col >= fixedCols_) {
    emit HeaderTextChanged(Qt::Horizontal, col - fixedCols_);
  } else if (col < fixedCols_ && row >= fixedRows_) {
    emit HeaderTextChanged(Qt::Vertical, row - fixedRows_);
  } else {
    emit CornerChanged();
  }
}

void TGridCellModel::SetRows(int rows, const QString& fill) {
  rows = std::max(rows, 0);
  // Both bounds are model rows. With one fixed row, growing 3 rows to 6 gives first 2 and last 4;
  // shrinking 3 to 1 gives last -1, so model rows 0 to 1 go.
  const int first = std::max(Rows(), fixedRows_) - fixedRows_;
  const int last = std::max(rows, fixedRows_) - fixedRows_ - 1;
  if (rows > Rows()) {
    // Growing 0 rows to 1 with one fixed row gives last -1: the new row is fixed and no insertion
    // is told.
    if (last >= first) beginInsertRows(QModelIndex(), first, last);
    std::vector<QString> filled(static_cast<std::size_t>(cols_), fill);
    for (int c = 0; c < std::min(fixedCols_, cols_); ++c)
      filled[static_cast<std::size_t>(c)].clear();
    const int old = Rows();
    for (int r = old; r < rows; ++r)
      cells_.push_back(r < fixedRows_ ? std::vector<QString>(filled.size()) : filled);
    if (last >= first) endInsertRows();
  } else if (rows < Rows()) {
    // Only rows the model shows are announced as removed.
    const bool visible = Rows() > fixedRows_ && last + 1 <= first - 1;
    if (visible) beginRemoveRows(QModelIndex(), last + 1, first - 1);
    cells_.resize(static_cast<std::size_t>(rows));
    if (visible) endRemoveRows();
  }
}

void TGridCellModel::SetCols(int cols, const QString& fill) {
  cols = std::max(cols, 0);
  if (cols == cols_) return;
  const int first = std::max(cols_, fixedCols_) - fixedCols_;
  const int last = std::max(cols, fixedCols_) - fixedCols_ - 1;
  const bool growing = cols > cols_;
  // The same bounds as SetRows, in model columns.
  const bool visible = growing ? last >= first : last + 1 <= first - 1;
  if (visible) {
    if (growing)
      beginInsertColumns(QModelIndex(), first, last);
    else
      beginRemoveColumns(QModelIndex(), last + 1, first - 1);
  }
  const int old = cols_;
  // Set between the begin and end calls so that columnCount already reports the new size when the
  // views count.
  cols_ = cols;
  for (std::size_t r = 0; r < cells_.size(); ++r) {
    const bool fixed = static_cast<int>(r) < fixedRows_;
    cells_[r].resize(static_cast<std::size_t>(cols));
    // Only new value columns in value rows get `fill`; a shrink skips this loop after resizing.
    for (int c = std::max(old, fixedCols_); c < cols && !fixed; ++c)
      cells_[r][static_cast<std::size_t>(c)] = fill;
  }
  if (visible) {
    if (growing)
      endInsertColumns();
    else
      endRemoveColumns();
  }
}

void TGridCellModel::InsertRowAt(int row) {
  // Clamped into the value rows: with one fixed row, 0 becomes 1 and anything past the end
  // appends; the new row is empty.
  row = std::clamp(row, fixedRows_, Rows());
  beginInsertRows(QModelIndex(), row - fixedRows_, row - fixedRows_);
  cells_.insert(cells_.begin() + row, std::vector<QString>(static_cast<std::size_t>(cols_)));
  endInsertRows();
}

void TGridCellModel::RemoveRowAt(int row) {
  // Fixed and out-of-range rows are ignored.
  if (row < fixedRows_ || row >= Rows()) return;
  beginRemoveRows(QModelIndex(), row - fixedRows_, row - fixedRows_);
  cells_.erase(cells_.begin() + row);
  endRemoveRows();
}

QModelIndex TGridCellModel::IndexOf(int col, int row) const {
  // A fixed cell maps to a negative model row or column, so hasIndex fails and the index is
  // invalid.
  return index(row - fixedRows_, col - fixedCols_);
}

QModelIndex TGridCellModel::index(int row, int column, const QModelIndex& parent) const {
  if (!hasIndex(row, column, parent)) return {};
  // Fibonacci hashing of (row, column): neighbouring cells get ids far apart.
  const quint64 cell = (quint64(quint32(row)) << 32) | quint32(column);
  return createIndex(row, column, static_cast<quintptr>(cell * 0x9E3779B97F4A7C15ull));
}

int TGridCellModel::rowCount(const QModelIndex& parent) const {
  // Zero while the grid has fewer rows than its fixed count.
  return parent.isValid() ? 0 : std::max(Rows() - fixedRows_, 0);
}

int TGridCellModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(cols_ - fixedCols_, 0);
}

QVariant TGridCellModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return Text(GridCol(index), GridRow(index));
}

void TGridCellModel::SetHeaderHints(const QStringList& hints) {
  headerHints_ = hints;
}

QVariant TGridCellModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::ToolTipRole) {
    // Hints are numbered in grid rows and columns: with one fixed column, column section 0 shows
    // hints[1].
    const int k = section + (orientation == Qt::Horizontal ? fixedCols_ : fixedRows_);
    const QString hint = headerHints_.value(k);
    return hint.isEmpty() ? QVariant() : QVariant(hint);
  }
  if (role != Qt::DisplayRole) return {};
  // Column titles come from grid row 0 and row titles from grid column 0; with no fixed row or
  // column the title is empty.
  if (orientation == Qt::Horizontal)
    return fixedRows_ > 0 ? Text(section + fixedCols_, 0) : QString();
  return fixedCols_ > 0 ? Text(0, section + fixedRows_) : QString();
}

Qt::ItemFlags TGridCellModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Read on each call, so SetEditable takes effect without any signal.
  if (editable_) result |= Qt::ItemIsEditable;
  return result;
}

}  // namespace kelvora
