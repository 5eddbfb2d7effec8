/*
 * Builds the limits window from two models: a table of per-security limits and a table of groups,
 * with a checklist showing the current group's members. Every model change reaches Changed. Unless
 * loading_ is set, Changed clears any paste note, recomputes the feasibility line and emits
 * LimitsChanged. The checklist and the members column mirror each other: ShowMembersOf writes the
 * checks with signals blocked, and MemberToggled writes the checks back into the model. The line
 * shows, in this order of priority: a refused paste, a group whose member text does not read, or
 * CheckLimits' verdict.
 */
#include "LimitsDialog.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "LimitsCheck.h"
#include "LimitsClipboard.h"
#include "LimitsText.h"
#include "platform/DecimalSeparator.h"

namespace kelvora {
namespace {

// validate counts a leading sign as one of these places, so "-5" and "12" pass but "-12" is
// refused.
constexpr int kIntegerPlaces = 2;  // a sign takes the first of them
constexpr int kDecimalPlaces = 5;

QPushButton* Button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAccessibleName(name);
  // With autoDefault off, Enter in a cell editor does not press whichever button a QDialog would
  // otherwise make default.
  button->setAutoDefault(false);
  return button;
}

QTableView* Table(QAbstractItemModel* model, const QString& name, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setModel(model);
  table->setAccessibleName(name);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Arrows move between cells; typing, F2 or a double click edits one.
  table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
  // Tab leaves the table for the next widget instead of walking its cells.
  table->setTabKeyNavigation(false);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(20);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// Gives the group names, in row order, so that VerdictText can name a group by its index.
std::vector<std::string> GroupNames(const std::vector<ProblemGroup>& groups) {
  std::vector<std::string> names;
  for (const ProblemGroup& group : groups) names.push_back(group.name);
  return names;
}

}  // namespace

LimitNumberFilter::LimitNumberFilter(char separator, QObject* parent)
    : QValidator(parent), separator_(QLatin1Char(separator)) {}

// Every prefix of a number, even an empty text or a lone sign, is Acceptable, so Intermediate is
// never returned. A keystroke either passes or is refused outright.
QValidator::State LimitNumberFilter::validate(QString& input, int& /*pos*/) const {
  int integer = 0;
  int decimals = 0;
  bool marked = false;
  for (qsizetype k = 0; k < input.size(); ++k) {
    QChar& c = input[k];
    if (c == u'-' || c == u'+') {
      // A sign is allowed only as the first character, so "1-" is refused.
      if (k != 0) return Invalid;
      ++integer;
    } else if (c == u'.' || c == u',') {
      if (marked) return Invalid;
      // input is changed in place, so typing either mark shows the program's separator in the
      // cell.
      c = separator_;
      marked = true;
    } else if (c >= u'0' && c <= u'9') {
      // Counts digits before the mark against kIntegerPlaces and after it against kDecimalPlaces.
      // For example, "0,123456" is refused at its sixth decimal.
      if (marked ? ++decimals > kDecimalPlaces : ++integer > kIntegerPlaces) return Invalid;
    } else {
      return Invalid;
    }
  }
  return Acceptable;
}

LimitCellDelegate::LimitCellDelegate(char separator, QObject* parent)
    : QStyledItemDelegate(parent), separator_(separator) {}

QWidget* LimitCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  // The base delegate chooses the editor. Only a QLineEdit gets the filter, the accessible name
  // and the live commit.
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setValidator(new LimitNumberFilter(separator_, line));
    // Names the editor after its column header, so a screen reader announces which limit is being
    // edited.
    line->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    // createEditor is const, but emitting commitData needs a non-const sender.
    auto* self = const_cast<LimitCellDelegate*>(this);
    // textEdited fires only on user edits. Committing on each one runs setData, and so the
    // feasibility line, while the user types.
    connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
  }
  return editor;
}

LimitsDialog::LimitsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgLimits"));
  setWindowTitle(QStringLiteral("Ограничения"));
  setAccessibleName(QStringLiteral("Ограничения на доли"));
  // The models must exist before CreateSecurityPart and CreateGroupPart, which build tables on
  // them.
  securities_ = new SecurityLimitsModel(this);
  groups_ = new GroupLimitsModel(this);
  auto* layout = new QVBoxLayout(this);
  CreateSecurityPart(*layout);
  CreateGroupPart(*layout);
  verdict_ = new QLabel(this);
  verdict_->setObjectName(QStringLiteral("lbVerdict"));
  verdict_->setWordWrap(true);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // Lets keyboard users reach the line with Tab and select its text.
  verdict_->setFocusPolicy(Qt::StrongFocus);
  // A screen reader reads a label's text as its name: what the line is goes in the description.
  verdict_->setAccessibleDescription(QStringLiteral("Совместимость ограничений"));
  layout->addWidget(verdict_);
  auto* close = Button(QStringLiteral("Закрыть"), QStringLiteral("Закрыть"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(close, 0, Qt::AlignRight);

  // Row inserts and removals count as changes, as edits do. Model resets from SetTexts and
  // SetGroups are not connected.
  for (QAbstractItemModel* model :
       {static_cast<QAbstractItemModel*>(securities_), static_cast<QAbstractItemModel*>(groups_)}) {
    connect(model, &QAbstractItemModel::dataChanged, this, &LimitsDialog::Changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, &LimitsDialog::Changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &LimitsDialog::Changed);
  }
  // Runs only after both Create… calls, which set the two table pointers.
  BindClipboardKeys(securityTable_);
  BindClipboardKeys(groupTable_);
  resize(560, 620);
  // Runs last because it reads removeGroup_, which CreateGroupPart creates.
  UpdateVerdict();
}

// Either keyboard layout: Ctrl with the Latin letter or the Russian one on the same key.
void LimitsDialog::BindClipboardKeys(QTableView* table) {
  // Gives each table its own pair of shortcuts.
  const auto action = [table](const QString& text, Qt::Key latin, char16_t cyrillic) {
    auto* key = new QAction(text, table);
    key->setShortcuts({QKeySequence(Qt::ControlModifier | latin),
                       QKeySequence(Qt::ControlModifier | static_cast<Qt::Key>(cyrillic))});
    // With WidgetShortcut the keys act only while this table itself has focus. While a cell editor
    // is open it holds focus, and its own copy and paste apply.
    key->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(key);
    return key;
  };
  connect(action(QStringLiteral("Копировать"), Qt::Key_C, 0x0421), &QAction::triggered, this,
          [this, table] { CopyCells(table); });
  connect(action(QStringLiteral("Вставить"), Qt::Key_V, 0x041C), &QAction::triggered, this,
          [this, table] { PasteCells(table, QApplication::clipboard()->text()); });
}

void LimitsDialog::CopyCells(QTableView* table) {
  QApplication::clipboard()->setText(CopiedLimits(*table));
}

// The editable columns differ by table, so a paste into the group table never writes a name or a
// member list.
bool LimitsDialog::PasteCells(QTableView* table, const QString& text) {
  const bool groups = table == groupTable_;
  const int first = groups ? static_cast<int>(GroupLimitsModel::LowerColumn)
                           : static_cast<int>(SecurityLimitsModel::LowerColumn);
  const int last = groups ? static_cast<int>(GroupLimitsModel::UpperColumn)
                          : static_cast<int>(SecurityLimitsModel::UpperColumn);
  const QString refused = PasteLimits(*table, text, first, last, DecimalSeparator());
  // A successful paste changes cells, and Changed clears any earlier note.
  if (refused.isEmpty()) return true;
  pasteNote_ = refused;
  UpdateVerdict();
  return false;
}

void LimitsDialog::CreateSecurityPart(QBoxLayout& layout) {
  auto* title = new QLabel(QStringLiteral("&Доли бумаг (пусто — без ограничения):"), this);
  securityTable_ = Table(securities_, QStringLiteral("Доли бумаг"), this);
  securityTable_->setObjectName(QStringLiteral("tvSecurityLimits"));
  // One delegate serves the whole table; the name column is not editable, so it never opens an
  // editor.
  securityTable_->setItemDelegate(new LimitCellDelegate(DecimalSeparator(), securityTable_));
  securityTable_->setColumnWidth(SecurityLimitsModel::NameColumn, 180);
  securityTable_->setColumnWidth(SecurityLimitsModel::LowerColumn, 110);
  // The & in the title makes Alt with that letter move focus to the table.
  title->setBuddy(securityTable_);
  layout.addWidget(title);
  layout.addWidget(securityTable_, 3);

  auto* fills = new QHBoxLayout;
  auto* longOnly = Button(QStringLiteral("Без &коротких продаж"),
                          QStringLiteral("Без коротких продаж: доли от 0 до 1"), this);
  auto* upper = Button(QStringLiteral("Не &больше …"),
                       QStringLiteral("Одна наибольшая доля для всех бумаг"), this);
  auto* clear =
      Button(QStringLiteral("&Очистить"), QStringLiteral("Очистить ограничения долей бумаг"), this);
  connect(longOnly, &QPushButton::clicked, this, &LimitsDialog::FillLongOnly);
  connect(upper, &QPushButton::clicked, this, &LimitsDialog::AskUpper);
  connect(clear, &QPushButton::clicked, this, &LimitsDialog::ClearSecurities);
  fills->addWidget(longOnly);
  fills->addWidget(upper);
  fills->addWidget(clear);
  fills->addStretch();
  layout.addLayout(fills);
}

void LimitsDialog::CreateGroupPart(QBoxLayout& layout) {
  auto* title =
      new QLabel(QStringLiteral("&Группы (бумаги — списком «1-3, 7» или отметками):"), this);
  groupTable_ = Table(groups_, QStringLiteral("Группы бумаг"), this);
  groupTable_->setObjectName(QStringLiteral("tvGroups"));
  // Only the two limit columns get the number filter. The name and member columns use the default
  // editor.
  groupTable_->setItemDelegateForColumn(GroupLimitsModel::LowerColumn,
                                        new LimitCellDelegate(DecimalSeparator(), groupTable_));
  groupTable_->setItemDelegateForColumn(GroupLimitsModel::UpperColumn,
                                        new LimitCellDelegate(DecimalSeparator(), groupTable_));
  groupTable_->setColumnWidth(GroupLimitsModel::NameColumn, 120);
  groupTable_->setColumnWidth(GroupLimitsModel::MembersColumn, 130);
  title->setBuddy(groupTable_);
  memberChecks_ = new QListWidget(this);
  memberChecks_->setObjectName(QStringLiteral("lwMembers"));
  memberChecks_->setAccessibleName(QStringLiteral("Бумаги группы"));
  memberChecks_->setMaximumWidth(150);
  auto* row = new QHBoxLayout;
  row->addWidget(groupTable_, 1);
  row->addWidget(memberChecks_);
  layout.addWidget(title);
  layout.addLayout(row, 2);

  auto* buttons = new QHBoxLayout;
  auto* add = Button(QStringLiteral("Доб&авить группу"), QStringLiteral("Добавить группу"), this);
  removeGroup_ = Button(QStringLiteral("&Удалить группу"), QStringLiteral("Удалить группу"), this);
  connect(add, &QPushButton::clicked, this, &LimitsDialog::AddGroup);
  connect(removeGroup_, &QPushButton::clicked, this, &LimitsDialog::RemoveGroup);
  buttons->addWidget(add);
  buttons->addWidget(removeGroup_);
  buttons->addStretch();
  layout.addLayout(buttons);

  // Moving to another group refreshes the checklist to that group's members.
  connect(groupTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { ShowMembersOf(current.row()); });
  // Checking or unchecking a security rewrites the current group's members.
  connect(memberChecks_, &QListWidget::itemChanged, this, &LimitsDialog::MemberToggled);
  // Typing in the members column also updates the checks. When MemberToggled causes this signal,
  // ShowMembersOf blocks the list's signals, so the update does not loop back into MemberToggled.
  connect(groups_, &QAbstractItemModel::dataChanged, this,
          [this] { ShowMembersOf(groupTable_->currentIndex().row()); });
}

void LimitsDialog::SetLimits(const ProblemLimits& limits, int count,
                             const std::vector<std::string>& names) {
  // While loading_ is set, signals from the SetCount calls below do not reach Changed, so neither
  // the note clearing nor LimitsChanged happens here.
  loading_ = true;
  names_ = names;
  // The count must be set before SetTexts, which fits the texts to the current row count: with a
  // count of 4 and three lower texts, the fourth becomes empty.
  securities_->SetCount(count, names);
  securities_->SetTexts(limits.lower, limits.upper);
  groups_->SetCount(count);
  groups_->SetGroups(limits.groups);
  // Clearing and refilling the checklist loses its checks, so ShowMembersOf restores them once
  // loading ends.
  FillMemberChecks();
  loading_ = false;
  ShowMembersOf(groupTable_->currentIndex().row());
  // Called directly because Changed was suppressed during loading.
  UpdateVerdict();
}

void LimitsDialog::SetCount(int count, const std::vector<std::string>& names) {
  // Returns when nothing differs, so the same count and names cause no signals.
  if (count == securities_->rowCount() && names == names_) return;
  names_ = names;
  // Not under loading_: when count > 0 the model's dataChanged reaches Changed, so LimitsChanged
  // is emitted.
  securities_->SetCount(count, names);
  // Drops members above the new count, and removes any group left with no members.
  groups_->SetCount(count);
  FillMemberChecks();
  ShowMembersOf(groupTable_->currentIndex().row());
  UpdateVerdict();
}

ProblemLimits LimitsDialog::Limits() const {
  ProblemLimits limits;
  limits.lower = securities_->Texts(SecurityLimitsModel::LowerColumn);
  limits.upper = securities_->Texts(SecurityLimitsModel::UpperColumn);
  limits.groups = groups_->Groups();
  return limits;
}

QString LimitsDialog::Verdict() const {
  return verdict_->text();
}

void LimitsDialog::FillLongOnly() {
  securities_->Fill(SecurityLimitsModel::LowerColumn, QStringLiteral("0"));
  securities_->Fill(SecurityLimitsModel::UpperColumn, QStringLiteral("1"));
}

// A text the cells would refuse is refused here too.
void LimitsDialog::FillUpper(const QString& text) {
  // validate below also turns either typed mark into the separator in checked. An empty text
  // passes and clears every upper limit.
  QString checked = text.trimmed();
  int pos = 0;
  if (LimitNumberFilter(DecimalSeparator(), nullptr).validate(checked, pos) !=
      QValidator::Acceptable)
    return;
  securities_->Fill(SecurityLimitsModel::UpperColumn, checked);
}

void LimitsDialog::ClearSecurities() {
  securities_->Fill(SecurityLimitsModel::LowerColumn, QString());
  securities_->Fill(SecurityLimitsModel::UpperColumn, QString());
}

void LimitsDialog::AskUpper() {
  QInputDialog ask(this);
  ask.setWindowTitle(QStringLiteral("Не больше"));
  ask.setLabelText(QStringLiteral("Наибольшая доля каждой бумаги:"));
  ask.setTextValue(QStringLiteral("0") + QLatin1Char(DecimalSeparator()) + QStringLiteral("2"));
  // Looks up the input dialog's own line edit to add the filter. If there is none, FillUpper still
  // checks the text.
  if (auto* line = ask.findChild<QLineEdit*>()) {
    line->setValidator(new LimitNumberFilter(DecimalSeparator(), line));
    line->setAccessibleName(QStringLiteral("Наибольшая доля каждой бумаги"));
  }
  if (ask.exec() == QDialog::Accepted) FillUpper(ask.textValue());
}

void LimitsDialog::AddGroup() {
  const int row = groups_->Add();
  const QModelIndex name = groups_->index(row, GroupLimitsModel::NameColumn);
  // Makes the new name cell current and gives the table focus, so typing at once starts editing
  // the name.
  groupTable_->setCurrentIndex(name);
  groupTable_->setFocus();
}

void LimitsDialog::RemoveGroup() {
  // With no current group the row is -1, and Remove then does nothing.
  groups_->Remove(groupTable_->currentIndex().row());
}

void LimitsDialog::Changed() {
  if (loading_) return;
  pasteNote_.clear();
  UpdateVerdict();
  emit LimitsChanged();
}

void LimitsDialog::UpdateVerdict() {
  // A group whose text does not read keeps its last readable members in the model. Checking limits
  // while such a group exists would use those stale members, so it is reported first.
  const int unread = groups_->UnreadMembers();
  QString text;
  bool good = false;
  if (!pasteNote_.isEmpty()) {
    text = pasteNote_;
  } else if (unread >= 0) {
    // Reads the text again to get the detail of the failure for MemberListError.
    text = MemberListError(ReadMemberList(groups_->MembersText(unread), groups_->Count()),
                           groups_->Name(unread));
  } else {
    const ProblemLimits limits = Limits();
    const LimitsVerdict verdict = CheckLimits(limits, securities_->rowCount(), DecimalSeparator());
    text = VerdictText(verdict, GroupNames(limits.groups));
    // Only a Compatible verdict gets the first colour below; every message, including a refused
    // paste, gets the second.
    good = verdict.status == LimitsVerdict::Status::Compatible;
  }
  verdict_->setText(text);
  verdict_->setStyleSheet(good ? QStringLiteral("color: #1a6b1a;")
                               : QStringLiteral("color: #b00000;"));
  // Kept here because every row insert and removal passes through Changed to this call.
  removeGroup_->setEnabled(groups_->rowCount() > 0);
}

void LimitsDialog::FillMemberChecks() {
  // Blocking signals keeps the clear and refill from firing itemChanged. Otherwise MemberToggled
  // would overwrite the current group with an empty member set.
  const QSignalBlocker quiet(memberChecks_);
  memberChecks_->clear();
  for (int k = 1; k <= securities_->rowCount(); ++k) {
    QString text = QString::number(k);
    // Item k counts from 0 and shows security k + 1, with its name when one is known.
    const auto index = static_cast<std::size_t>(k - 1);
    if (index < names_.size() && !names_[index].empty())
      text += QStringLiteral("  ") + QString::fromStdString(names_[index]);
    auto* item = new QListWidgetItem(text, memberChecks_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
}

void LimitsDialog::ShowMembersOf(int row) {
  const QSignalBlocker quiet(memberChecks_);
  // With no current group the list is disabled and every box is unchecked.
  const bool any = row >= 0 && row < groups_->rowCount();
  memberChecks_->setEnabled(any);
  std::vector<bool> checked(static_cast<std::size_t>(memberChecks_->count()), false);
  if (any) {
    for (const int member : groups_->Members(row)) {
      // Members outside 1..count have no box and are skipped.
      if (member >= 1 && member <= memberChecks_->count())
        checked[static_cast<std::size_t>(member - 1)] = true;
    }
  }
  for (int k = 0; k < memberChecks_->count(); ++k)
    memberChecks_->item(k)->setCheckState(checked[static_cast<std::size_t>(k)] ? Qt::Checked
                                                                               : Qt::Unchecked);
}

void LimitsDialog::MemberToggled() {
  const int row = groupTable_->currentIndex().row();
  if (row < 0 || row >= groups_->rowCount()) return;
  std::vector<int> members;
  for (int k = 0; k < memberChecks_->count(); ++k) {
    if (memberChecks_->item(k)->checkState() == Qt::Checked) members.push_back(k + 1);
  }
  // Members are gathered in ascending order, and SetMembers writes the compact text: 2, 3, 4
  // becomes "2-4", but 1, 2 stays "1, 2".
  groups_->SetMembers(row, std::move(members));
}

}  // namespace kelvora
