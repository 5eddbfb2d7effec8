/*
 * A QValidator accepts digits and, unless whole, one '.' or ',' that it rewrites in place to the
 * program's separator. A delegate fits that validator to each line-edit cell editor.
 */
#include "app/analysis/PurchaseNumberFilter.h"

#include <QLineEdit>

namespace kelvora {

PurchaseNumberFilter::PurchaseNumberFilter(bool whole, char separator, QObject* parent)
    : QValidator(parent), whole_(whole), separator_(QLatin1Char(separator)) {}

QValidator::State PurchaseNumberFilter::validate(QString& input, int& /*pos*/) const {
  bool marked = false;
  for (QChar& c : input) {
    if (c >= u'0' && c <= u'9') continue;
    // The result is never Intermediate: with separator ',' "12.5" becomes "12,5", while "1.2.3" or
    // "-1" is Invalid. An empty text is Acceptable.
    if (whole_ || marked || (c != u'.' && c != u',')) return Invalid;
    c = separator_;
    marked = true;
  }
  return Acceptable;
}

PurchaseCellDelegate::PurchaseCellDelegate(int wholeColumn, char separator, QObject* parent)
    : QStyledItemDelegate(parent), wholeColumn_(wholeColumn), separator_(separator) {}

QWidget* PurchaseCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    // The validator is parented to the editor, so it goes with it.
    line->setValidator(new PurchaseNumberFilter(index.column() == wholeColumn_, separator_, line));
  }
  return editor;
}

}  // namespace kelvora
