/*
 * Copies and pastes blocks of limit cells as plain text. A paste is all or nothing: a parse error,
 * or a block that does not fit, returns a message before any cell is written. Otherwise each cell
 * goes through the model's setData, and the model's signals report the change.
 */
#include "LimitsClipboard.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <climits>

#include "problem/TextBlock.h"

namespace kelvora {

QString CopiedLimits(const QTableView& table) {
  const QModelIndexList cells = table.selectionModel()->selectedIndexes();
  if (cells.isEmpty()) return {};
  // Finds the smallest rectangle holding every selected cell. Cells inside it that are not
  // selected are copied too.
  int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
  for (const QModelIndex& cell : cells) {
    top = std::min(top, cell.row());
    bottom = std::max(bottom, cell.row());
    left = std::min(left, cell.column());
    right = std::max(right, cell.column());
  }
  QStringList lines;
  for (int row = top; row <= bottom; ++row) {
    QStringList fields;
    for (int column = left; column <= right; ++column)
      fields << table.model()->index(row, column).data(Qt::EditRole).toString();
    lines << fields.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n'));
}

QString PasteLimits(QTableView& table, const QString& text, int first, int last, char separator) {
  const TextBlockResult parsed = ParseTextBlock(text.toStdString(), separator);
  switch (parsed.status) {
    case TextBlockStatus::Read:
      break;
    case TextBlockStatus::Empty:
      return QStringLiteral("Вставка не выполнена: в буфере обмена нет чисел");
    case TextBlockStatus::NotANumber:
      return QStringLiteral("Вставка не выполнена: в строке %1, столбце %2 не число: «%3»")
          .arg(parsed.field.row)
          .arg(parsed.field.column)
          .arg(QString::fromStdString(parsed.field.text));
    case TextBlockStatus::ShortRow:
    case TextBlockStatus::LongRow:
      return QStringLiteral("Вставка не выполнена: в строке %1 другое число полей, чем в первой")
          .arg(parsed.field.row);
  }
  QAbstractItemModel& model = *table.model();
  const QModelIndex at = table.currentIndex();
  // With no current cell the row is -1, so the block starts at the first row. The column is pulled
  // into first..last, so a current cell in column 0 with first 1 starts the block at column 1.
  const int row = std::max(at.row(), 0);
  const int column = std::clamp(at.column(), first, last);
  const TextBlock& block = parsed.block;
  // For example, with first 1, last 2, the current column 2 and a block of two columns: 2 + 2 − 1
  // = 3 > 2, so the paste is refused.
  if (row + block.rows > model.rowCount() || column + block.columns - 1 > last) {
    return QStringLiteral(
               "Вставка не выполнена: блок %1 × %2 не помещается в таблицу от "
               "выбранной ячейки")
        .arg(block.rows)
        .arg(block.columns);
  }
  for (int r = 1; r <= block.rows; ++r) {
    for (int c = 1; c <= block.columns; ++c) {
      // Cell takes the column before the row, both counted from 1; the model's indexes count from
      // 0.
      model.setData(model.index(row + r - 1, column + c - 1),
                    QString::fromStdString(block.Cell(c, r)), Qt::EditRole);
    }
  }
  return {};
}

}  // namespace kelvora
