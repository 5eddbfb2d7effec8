/*
 * Holds the dialog's limits as trimmed texts in two table models; an empty text means no limit.
 * SecurityLimitsModel keeps one lower and one upper text per security, with lower_ and upper_
 * always the size of the row count. GroupLimitsModel keeps one row per group: its name, the member
 * text as typed, the last members that read, and two limit texts. count_ bounds the member
 * numbers. Changes are announced with dataChanged, row inserts and removals, or resets.
 */
#include "LimitsModels.h"

#include <algorithm>

#include "LimitsCheck.h"

namespace kelvora {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

std::string Trimmed(const QVariant& value) {
  return value.toString().trimmed().toStdString();
}

bool AllEmpty(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(),
                     [](const std::string& text) { return text.empty(); });
}

}  // namespace

// ---- Securities ------------------------------------------------------------------------

int SecurityLimitsModel::rowCount(const QModelIndex& parent) const {
  // lower_ sets the row count, and upper_ is kept the same size.
  return parent.isValid() ? 0 : static_cast<int>(lower_.size());
}

int SecurityLimitsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant SecurityLimitsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // Numbers are right-aligned; the name column keeps the default alignment.
  if (role == Qt::TextAlignmentRole && index.column() != NameColumn)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case NameColumn: {
      // Shows the row number from 1, followed by the security's name when one is known.
      const QString number = QString::number(index.row() + 1);
      if (row < names_.size() && !names_[row].empty())
        return number + QStringLiteral("  ") + Text(names_[row]);
      return number;
    }
    case LowerColumn:
      return Text(lower_[row]);
    default:
      return Text(upper_[row]);
  }
}

QVariant SecurityLimitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case NameColumn:
      return QStringLiteral("Бумага");
    case LowerColumn:
      return QStringLiteral("Мин. доля");
    default:
      return QStringLiteral("Макс. доля");
  }
}

Qt::ItemFlags SecurityLimitsModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // The name column is read-only; both limit columns can be edited.
  return index.column() == NameColumn ? flags : flags | Qt::ItemIsEditable;
}

std::vector<std::string>& SecurityLimitsModel::ColumnTexts(int column) {
  // Any column other than LowerColumn maps to upper_, so callers pass only the two limit columns.
  return column == LowerColumn ? lower_ : upper_;
}

bool SecurityLimitsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.column() == NameColumn) return false;
  std::string& text = ColumnTexts(index.column())[static_cast<std::size_t>(index.row())];
  const std::string typed = Trimmed(value);
  // An unchanged text emits nothing, so re-committing the same text, such as " 0,5" over "0,5",
  // triggers no recheck.
  if (typed == text) return true;
  text = typed;
  emit dataChanged(index, index);
  return true;
}

void SecurityLimitsModel::SetCount(int count, const std::vector<std::string>& names) {
  const int old = rowCount();
  count = std::max(count, 0);
  // Qt requires the row range to be announced around the resize. For example, going from 3 rows to
  // 5 inserts rows 3..4, which get empty texts.
  if (count > old) beginInsertRows({}, old, count - 1);
  if (count < old) beginRemoveRows({}, count, old - 1);
  lower_.resize(static_cast<std::size_t>(count));
  upper_.resize(static_cast<std::size_t>(count));
  names_ = names;
  if (count > old) endInsertRows();
  if (count < old) endRemoveRows();
  // Names can change even when the count does not, so the whole name column is reported.
  if (count > 0) emit dataChanged(index(0, NameColumn), index(count - 1, NameColumn));
}

void SecurityLimitsModel::SetTexts(const std::vector<std::string>& lower,
                                   const std::vector<std::string>& upper) {
  beginResetModel();
  const std::size_t count = lower_.size();
  // An empty vector means no security has that limit. Otherwise the texts are fitted to the
  // current count: extra texts are dropped and missing ones are left empty.
  lower_ = lower.empty() ? std::vector<std::string>(count) : lower;
  upper_ = upper.empty() ? std::vector<std::string>(count) : upper;
  lower_.resize(count);
  upper_.resize(count);
  endResetModel();
}

void SecurityLimitsModel::Fill(Column column, const QString& text) {
  // Guards index(rowCount() - 1) against an empty table.
  if (rowCount() == 0) return;
  for (std::string& cell : ColumnTexts(column)) cell = text.trimmed().toStdString();
  emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

std::vector<std::string> SecurityLimitsModel::Texts(Column column) const {
  const std::vector<std::string>& texts = column == LowerColumn ? lower_ : upper_;
  // Returns an empty list when every cell is empty, the form ProblemLimits uses for no limits of
  // that kind.
  return AllEmpty(texts) ? std::vector<std::string>{} : texts;
}

// ---- Groups ----------------------------------------------------------------------------

int GroupLimitsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GroupLimitsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant GroupLimitsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole &&
      (index.column() == LowerColumn || index.column() == UpperColumn))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const Row& row = rows_[Index(index.row())];
  switch (index.column()) {
    case NameColumn:
      return Text(row.name);
    case MembersColumn:
      return Text(row.membersText);
    case LowerColumn:
      return Text(row.lower);
    default:
      return Text(row.upper);
  }
}

QVariant GroupLimitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  switch (section) {
    case NameColumn:
      return QStringLiteral("Группа");
    case MembersColumn:
      return QStringLiteral("Бумаги");
    case LowerColumn:
      return QStringLiteral("Мин. доля");
    default:
      return QStringLiteral("Макс. доля");
  }
}

Qt::ItemFlags GroupLimitsModel::flags(const QModelIndex& index) const {
  // Every group column can be edited, the name included.
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool GroupLimitsModel::NameTaken(const std::string& name, int except) const {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    // except skips the row being renamed, so a group may keep its own name; -1 checks every row.
    if (static_cast<int>(k) != except && rows_[k].name == name) return true;
  }
  return false;
}

bool GroupLimitsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  Row& row = rows_[Index(index.row())];
  const std::string typed = Trimmed(value);
  switch (index.column()) {
    case NameColumn:
      // An empty or duplicate name is refused, and the old name stays.
      if (typed.empty() || NameTaken(typed, index.row())) return false;
      row.name = typed;
      break;
    case MembersColumn: {
      // The typed text is always stored, but members change only when it reads. UnreadMembers
      // finds a row whose text did not read.
      row.membersText = typed;
      MemberList list = ReadMemberList(typed, count_);
      if (list.status == MemberList::Status::Read) row.members = std::move(list.members);
      break;
    }
    case LowerColumn:
      row.lower = typed;
      break;
    default:
      row.upper = typed;
      break;
  }
  // Emitted even when the text is unchanged, unlike the security model.
  emit dataChanged(index, index);
  return true;
}

void GroupLimitsModel::SetCount(int count) {
  count_ = count;
  // Walks from the last row, so removing a row keeps the indexes of the rows still to visit.
  for (int r = rowCount() - 1; r >= 0; --r) {
    Row& row = rows_[Index(r)];
    if (std::none_of(row.members.begin(), row.members.end(),
                     [count](int member) { return member > count; }))
      continue;
    std::erase_if(row.members, [count](int member) { return member > count; });
    // For example, with count 5 a group {2, 6, 7} becomes {2} with text "2", and a group {6, 7} is
    // removed.
    if (row.members.empty()) {
      Remove(r);
    } else {
      row.membersText = MemberListText(row.members);
      emit dataChanged(index(r, MembersColumn), index(r, MembersColumn));
    }
  }
}

void GroupLimitsModel::SetGroups(const std::vector<ProblemGroup>& groups) {
  beginResetModel();
  rows_.clear();
  for (const ProblemGroup& group : groups)
    rows_.push_back(
        {group.name, MemberListText(group.members), group.members, group.lower, group.upper});
  endResetModel();
}

std::vector<ProblemGroup> GroupLimitsModel::Groups() const {
  std::vector<ProblemGroup> groups;
  // ProblemGroup takes the name, the limits and then the members, an order unlike Row's.
  for (const Row& row : rows_) groups.push_back({row.name, row.lower, row.upper, row.members});
  return groups;
}

void GroupLimitsModel::SetMembers(int row, std::vector<int> members) {
  Row& group = rows_[Index(row)];
  // The text is made from the list as given; the stored members are sorted ascending.
  group.membersText = MemberListText(members);
  std::sort(members.begin(), members.end());
  group.members = std::move(members);
  emit dataChanged(index(row, MembersColumn), index(row, MembersColumn));
}

int GroupLimitsModel::Add() {
  // Starts from the row count plus one and counts up to a free name. For example, with rows named
  // "Группа 1" and "Группа 3", 3 is taken, so the new row is "Группа 4".
  int number = rowCount() + 1;
  while (NameTaken("Группа " + std::to_string(number), -1)) ++number;
  const int row = rowCount();
  beginInsertRows({}, row, row);
  // The new group has an empty member text, which reads as an empty list, so UnreadMembers passes
  // over it.
  rows_.push_back({"Группа " + std::to_string(number), {}, {}, {}, {}});
  endInsertRows();
  return row;
}

void GroupLimitsModel::Remove(int row) {
  // Out-of-range rows, including -1 for no current group, are ignored.
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

int GroupLimitsModel::UnreadMembers() const {
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    // Re-reads each text against the current count. The first row that fails is returned, or -1
    // when all read.
    if (ReadMemberList(rows_[k].membersText, count_).status != MemberList::Status::Read)
      return static_cast<int>(k);
  }
  return -1;
}

}  // namespace kelvora
