#pragma once

// The two tables of the «Ограничения» dialog as item models: one row a security with its
// lower and upper weight, and one row a group with its name, members and limits. Every text
// is kept as typed (an empty one is no limit); the models never read numbers.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "problem/ProblemLimits.h"

namespace kelvora {

class SecurityLimitsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, LowerColumn, UpperColumn, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // `count` rows: new ones without limits, dropped ones gone. Names: empty or one a security.
  void SetCount(int count, const std::vector<std::string>& names);
  // Expects lists empty or of rowCount() texts.
  void SetTexts(const std::vector<std::string>& lower, const std::vector<std::string>& upper);
  // One text in every row of `column` (LowerColumn or UpperColumn).
  void Fill(Column column, const QString& text);
  // The texts, or an empty list when no security has that limit.
  std::vector<std::string> Texts(Column column) const;

 private:
  std::vector<std::string>& ColumnTexts(int column);
  std::vector<std::string> names_;
  std::vector<std::string> lower_;
  std::vector<std::string> upper_;
};

class GroupLimitsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, MembersColumn, LowerColumn, UpperColumn, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A name must be new and not blank: another is refused (the old one stays). A member list
  // is kept as typed; the members change only when it reads.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Members above `count` leave their groups; a group that loses its last member goes.
  void SetCount(int count);
  void SetGroups(const std::vector<ProblemGroup>& groups);
  std::vector<ProblemGroup> Groups() const;
  const std::vector<int>& Members(int row) const { return rows_[Index(row)].members; }
  void SetMembers(int row, std::vector<int> members);
  // A new group «Группа k» with no members and no limits; its row.
  int Add();
  void Remove(int row);
  // The first group whose member list does not read: its row, or -1.
  int UnreadMembers() const;
  const std::string& MembersText(int row) const { return rows_[Index(row)].membersText; }
  const std::string& Name(int row) const { return rows_[Index(row)].name; }
  int Count() const { return count_; }

 private:
  struct Row {
    std::string name;
    std::string membersText;
    std::vector<int> members;
    std::string lower;
    std::string upper;
  };
  static std::size_t Index(int row) { return static_cast<std::size_t>(row); }
  bool NameTaken(const std::string& name, int except) const;

  int count_ = 0;
  std::vector<Row> rows_;
};

}  // namespace kelvora
