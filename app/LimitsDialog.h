#pragma once

// «Ограничения»: the weight limits of the problem in the main window, in a window of their
// own that stays open beside it. One table gives each security its lowest and highest weight,
// another the groups of securities with limits on their summed weight; the line at the foot
// says, as the user types, whether any portfolio meets them all, or which limits clash.

#include <QDialog>
#include <QStyledItemDelegate>
#include <QValidator>
#include <string>
#include <vector>

#include "LimitsModels.h"
#include "problem/ProblemLimits.h"

class QBoxLayout;
class QLabel;
class QListWidget;
class QTableView;
class QPushButton;

namespace kelvora {

// What a limit's cell lets the user type, as the covariance cells do: a sign or a digit,
// one more digit, the decimal mark (either key gives the program's separator) and five
// decimals; an empty cell is no limit.
class LimitNumberFilter : public QValidator {
 public:
  LimitNumberFilter(char separator, QObject* parent);
  State validate(QString& input, int& pos) const override;

 private:
  QChar separator_;
};

// The limits' cell editor: the filter above, and every keystroke handed to the model so that
// the feasibility line follows the typing.
class LimitCellDelegate : public QStyledItemDelegate {
 public:
  LimitCellDelegate(char separator, QObject* parent);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 private:
  char separator_;
};

class LimitsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LimitsDialog(QWidget* parent = nullptr);

  // The limits of a problem of `count` securities (names: empty or one a security).
  void SetLimits(const ProblemLimits& limits, int count, const std::vector<std::string>& names);
  // N changed in the main window: new securities have no limits, dropped ones leave groups.
  void SetCount(int count, const std::vector<std::string>& names);
  // The limits as typed; lists empty where no security has that limit.
  ProblemLimits Limits() const;
  // The feasibility line's text.
  QString Verdict() const;

  // The quick fills: 0 and 1 for every security; one highest weight for all; none at all.
  void FillLongOnly();
  void FillUpper(const QString& text);
  void ClearSecurities();
  // A new group, its name ready for editing; the current group gone.
  void AddGroup();
  void RemoveGroup();
  // Ctrl+C and Ctrl+V in either table (see LimitsClipboard); a refused paste is named on the
  // feasibility line until the next change.
  void CopyCells(QTableView* table);
  bool PasteCells(QTableView* table, const QString& text);

  SecurityLimitsModel* Securities() const { return securities_; }
  GroupLimitsModel* Groups() const { return groups_; }
  QTableView* SecurityTable() const { return securityTable_; }
  QTableView* GroupTable() const { return groupTable_; }
  QListWidget* MemberChecks() const { return memberChecks_; }

 signals:
  // Any limit, group or member changed (not emitted by SetLimits).
  void LimitsChanged();

 private:
  void CreateSecurityPart(QBoxLayout& layout);
  void CreateGroupPart(QBoxLayout& layout);
  void AskUpper();
  void UpdateVerdict();
  void Changed();
  void ShowMembersOf(int row);
  void MemberToggled();
  void FillMemberChecks();
  void BindClipboardKeys(QTableView* table);

  SecurityLimitsModel* securities_ = nullptr;
  GroupLimitsModel* groups_ = nullptr;
  QTableView* securityTable_ = nullptr;
  QTableView* groupTable_ = nullptr;
  QListWidget* memberChecks_ = nullptr;
  QPushButton* removeGroup_ = nullptr;
  QLabel* verdict_ = nullptr;
  std::vector<std::string> names_;
  QString pasteNote_;
  bool loading_ = false;
};

}  // namespace kelvora
