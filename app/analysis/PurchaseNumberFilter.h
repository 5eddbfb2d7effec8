#pragma once

// What the «Покупка» fields let the user type, as the problem's grid does: digits and, for a
// price or a budget, one decimal mark, either key giving the program's separator; no signs
// (a price, a lot or a budget is never negative). A whole number (a lot) takes digits only.

#include <QStyledItemDelegate>
#include <QValidator>

namespace kelvora {

class PurchaseNumberFilter : public QValidator {
 public:
  PurchaseNumberFilter(bool whole, char separator, QObject* parent);
  State validate(QString& input, int& pos) const override;

 private:
  bool whole_;
  QChar separator_;
};

// The editor of the prices and lots table: column `wholeColumn` takes whole numbers, the
// other editable columns decimal ones.
class PurchaseCellDelegate : public QStyledItemDelegate {
 public:
  PurchaseCellDelegate(int wholeColumn, char separator, QObject* parent);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 private:
  int wholeColumn_;
  char separator_;
};

}  // namespace kelvora
