// «Ограничения» on its own, under a decimal comma: what typing puts into the problem's
// limits, the quick fills, groups by list and by checkboxes, the feasibility line for every
// kind of clash, and the tables following the count of securities.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>
#include <optional>

#include "LimitsDialog.h"
#include "problem/ProblemExtrasForCount.h"
#include "support/LocaleOverride.h"

// Registering ProblemLimits as a metatype lets it serve as a QTest data column in
// feasibilityLine_data and be read back with QFETCH.
Q_DECLARE_METATYPE(kelvora::ProblemLimits)

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Takes the members before the bounds so data rows read name, members, bounds, then reorders them
// into ProblemGroup's aggregate order: name, lower, upper, members. The bounds stay text, and ""
// means no bound.
ProblemGroup Group(std::string name, std::vector<int> members, std::string lower,
                   std::string upper) {
  return {std::move(name), std::move(lower), std::move(upper), std::move(members)};
}

}  // namespace

class LimitsDialogTest : public QObject {
  Q_OBJECT

 private:
  // Each test gets a fresh override from init. cleanup resets it only after the dialog is
  // destroyed, in the reverse order of creation.
  std::optional<TLocaleOverride> locale;
  // Rebuilt in every init, so no edits, groups or count carry over from one test to the next.
  std::unique_ptr<LimitsDialog> dialog;

  // Types `keys` into the cell's editor as a user would, the editor opened by its first key.
  void TypeInto(QTableView* table, const QModelIndex& cell, const QString& keys) {
    // Focus and the current index must be set first, so that the first key lands on this cell and
    // opens its editor.
    table->setFocus();
    table->setCurrentIndex(cell);
    QTest::keyClicks(table, keys.left(1));
    // Once the editor is open it holds focus, so the remaining keys go to it rather than to the
    // table. A failed QVERIFY here returns from this helper only.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, keys.mid(1));
  }

  QModelIndex SecurityCell(int row, int column) const {
    return dialog->Securities()->index(row, column);
  }

 private slots:
  void init() {
    locale.emplace();
    // LC_ALL is set to a Russian locale, so the dialog is built under the decimal comma that every
    // expected value below is written in.
    TLocaleOverride::Set("LC_ALL", "ru_RU.UTF-8");
    dialog = std::make_unique<LimitsDialog>();
    // No limits, four securities and no names: each test starts from four blank rows in both
    // columns.
    dialog->SetLimits({}, 4, {});
    dialog->show();
    // Key clicks and focus changes in TypeInto need the window actually shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  }

  void cleanup() {
    dialog.reset();
    locale.reset();
  }

  // Either key gives the comma; what the covariance cells refuse never reaches the cell.
  void typedTextThroughTheFilter_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("kept");
    QTest::newRow("point") << "0.15"
                           << "0,15";
    QTest::newRow("comma") << "0,15"
                           << "0,15";
    QTest::newRow("negative") << "-0.5"
                              << "-0,5";
    // The filter keeps at most two integer digits, so "123" stops at "12". The next row shows that
    // a leading minus uses one of those two places.
    QTest::newRow("two integer digits") << "123"
                                        << "12";
    QTest::newRow("sign takes a digit") << "-12"
                                        << "-1";
    // Decimals are capped at five: "0.1234567" keeps "0,12345". A second comma is dropped, so
    // "1,2,3" becomes "1,23".
    QTest::newRow("five decimals") << "0.1234567"
                                   << "0,12345";
    QTest::newRow("one mark") << "1,2,3"
                              << "1,23";
    QTest::newRow("sign only first") << "1-"
                                     << "1";
    QTest::newRow("letters") << "0a.b2"
                             << "0,2";
  }
  void typedTextThroughTheFilter() {
    QFETCH(QString, keys);
    QFETCH(QString, kept);
    // Row 1 is the second security, so the kept text lands at index 1 of upper.
    TypeInto(dialog->SecurityTable(), SecurityCell(1, SecurityLimitsModel::UpperColumn), keys);
    const ProblemLimits limits = dialog->Limits();
    // The lower column was never touched and reports an empty vector. The edited column reports
    // one string per security, with "" for blanks.
    QVERIFY(limits.lower.empty());
    QCOMPARE(limits.upper, (std::vector<std::string>{"", kept.toStdString(), "", ""}));
  }

  // Typing updates the line at once, before the editor is left.
  void lineFollowsTheTyping() {
    // A lower bound of 0,6 on row 2 alone clashes with nothing. Setting its upper bound to 0,5
    // then crosses the bounds of security 3, which is numbered from 1.
    TypeInto(dialog->SecurityTable(), SecurityCell(2, SecurityLimitsModel::LowerColumn), "0,6");
    QCOMPARE(dialog->Verdict(), QStringLiteral("Ограничения совместимы"));
    TypeInto(dialog->SecurityTable(), SecurityCell(2, SecurityLimitsModel::UpperColumn), "0,5");
    QVERIFY2(dialog->Verdict().startsWith(
                 QStringLiteral("Ограничения несовместимы: мин. доля бумаги 3 больше макс. доли")),
             qPrintable(dialog->Verdict()));
  }

  void quickFills() {
    // The spy counts LimitsChanged emissions across the fills below. The refused fill may or may
    // not emit, hence the ">= 4" at the end.
    QSignalSpy changed(dialog.get(), &LimitsDialog::LimitsChanged);
    dialog->FillLongOnly();
    QCOMPARE(dialog->Limits().lower, std::vector<std::string>(4, "0"));
    QCOMPARE(dialog->Limits().upper, std::vector<std::string>(4, "1"));
    // Text given with a point is stored with the locale's comma.
    dialog->FillUpper(QStringLiteral("0.3"));
    QCOMPARE(dialog->Limits().lower, std::vector<std::string>(4, "0"));
    QCOMPARE(dialog->Limits().upper, std::vector<std::string>(4, "0,3"));
    dialog->FillUpper(QStringLiteral("abc"));  // refused: nothing changes
    QCOMPARE(dialog->Limits().upper, std::vector<std::string>(4, "0,3"));
    dialog->ClearSecurities();
    QVERIFY(dialog->Limits().Empty());
    QVERIFY(changed.count() >= 4);
  }

  // Each kind of clash, named by its limits. The last set clashes only as a whole: the three
  // pair sums at most 0,3 add up to twice the budget at most 0,9.
  void feasibilityLine_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<ProblemLimits>("limits");
    QTest::addColumn<QString>("line");
    const auto all = [](std::string text) { return std::vector<std::string>(4, text); };
    const auto first = [](std::string text) { return std::vector<std::string>{text, "", "", ""}; };
    // Every line is matched by prefix only, since some verdicts carry detail after it.
    QTest::newRow("none") << 4 << ProblemLimits{} << "Ограничения совместимы";
    QTest::newRow("long-only") << 4 << ProblemLimits{all("0"), all("1"), {}}
                               << "Ограничения совместимы";
    QTest::newRow("bounds crossed")
        << 4 << ProblemLimits{first("0,5"), first("0,4"), {}}
        << "Ограничения несовместимы: мин. доля бумаги 1 больше макс. доли (мин. доля бумаги 1, "
           "макс. доля бумаги 1)";
    // Four lower bounds of 0,3 sum to 1,2, above the whole budget of 1.
    QTest::newRow("lower sum") << 4 << ProblemLimits{all("0,3"), {}, {}}
                               << "Ограничения несовместимы: мин. доли бумаг в сумме больше 1";
    // Four upper bounds of 0,2 sum to 0,8, so the budget of 1 cannot be placed.
    QTest::newRow("upper sum") << 4 << ProblemLimits{{}, all("0,2"), {}}
                               << "Ограничения несовместимы: макс. доли бумаг в сумме меньше 1";
    QTest::newRow("group crossed")
        << 4 << ProblemLimits{{}, {}, {Group("Акции", {1, 2}, "0,6", "0,4")}}
        << "Ограничения несовместимы: мин. доля группы «Акции» больше макс. доли";
    // Members 1 and 2 can reach at most 0,3 + 0,3 = 0,6, below the group's lower bound of 0,9.
    QTest::newRow("group against members")
        << 4 << ProblemLimits{{}, {"0,3", "0,3", "", ""}, {Group("Акции", {1, 2}, "0,9", "")}}
        << "Ограничения несовместимы: предел группы «Акции» недостижим при долях её бумаг";
    // The group caps securities 1 and 2 at 0,2 together, and securities 3 and 4 reach at most 0,6.
    // That leaves at most 0,8, short of 1.
    QTest::newRow("group against budget")
        << 4 << ProblemLimits{{}, {"", "", "0,3", "0,3"}, {Group("Акции", {1, 2}, "", "0,2")}}
        << "Ограничения несовместимы: предел группы «Акции» вместе с долями остальных бумаг";
    // The two groups share no security, yet their lower bounds sum to 1,4, above 1.
    QTest::newRow("groups conflict")
        << 4
        << ProblemLimits{{},
                         {},
                         {Group("Акции", {1, 2}, "0,7", ""), Group("Облигации", {3, 4}, "0,7", "")}}
        << "Ограничения несовместимы: пределы групп противоречат друг другу";
    QTest::newRow("only a search finds it")
        << 3
        << ProblemLimits{{},
                         {},
                         {Group("A", {1, 2}, "", "0,3"), Group("B", {2, 3}, "", "0,3"),
                          Group("C", {1, 3}, "", "0,3")}}
        << "Ограничения несовместимы: ни один портфель не выполняет их все";
    // A lone minus, or a lone comma in the next row, passes the typing filter but is not a number.
    // The line names the field and quotes its text.
    QTest::newRow("not a number") << 4 << ProblemLimits{{"", "-", "", ""}, {}, {}}
                                  << "Мин. доля бумаги 2 — не число: «-»";
    QTest::newRow("group not a number")
        << 4 << ProblemLimits{{}, {}, {Group("Акции", {1}, "", ",")}}
        << "Макс. доля группы «Акции» — не число: «,»";
    QTest::newRow("no members") << 4 << ProblemLimits{{}, {}, {Group("Акции", {}, "0,1", "")}}
                                << "В группе «Акции» нет бумаг";
  }
  void feasibilityLine() {
    QFETCH(int, count);
    QFETCH(ProblemLimits, limits);
    QFETCH(QString, line);
    dialog->SetLimits(limits, count, {});
    QVERIFY2(dialog->Verdict().startsWith(line), qPrintable(dialog->Verdict()));
    // Limits returns exactly what SetLimits was given, blanks and group order included, even when
    // the limits clash.
    QCOMPARE(dialog->Limits(), limits);
  }

  // The list and the checkboxes are two views of one set of members; a list that does not
  // read is kept as typed, named on the line, and leaves the members as they were.
  void membersByListAndByChecks() {
    // A new group gets a numbered default name and no members, so the line at once reports the
    // empty group.
    dialog->AddGroup();
    GroupLimitsModel* groups = dialog->Groups();
    QCOMPARE(groups->Name(0), std::string("Группа 1"));
    QVERIFY(dialog->Verdict().startsWith(QStringLiteral("В группе «Группа 1» нет бумаг")));
    const QModelIndex members = groups->index(0, GroupLimitsModel::MembersColumn);
    // Spaces around the dash are accepted: "1 - 3" selects securities 1 to 3, and the checkboxes
    // follow.
    QVERIFY(groups->setData(members, QStringLiteral("1 - 3"), Qt::EditRole));
    QListWidget* checks = dialog->MemberChecks();
    QCOMPARE(checks->count(), 4);
    for (int k = 0; k < 4; ++k)
      QCOMPARE(checks->item(k)->checkState(), k < 3 ? Qt::Checked : Qt::Unchecked);
    checks->item(3)->setCheckState(Qt::Checked);
    checks->item(1)->setCheckState(Qt::Unchecked);
    // Changing the checkboxes rewrites the list text in one form: sorted, comma-separated, each
    // number on its own.
    QCOMPARE(groups->data(members, Qt::DisplayRole).toString(), QStringLiteral("1, 3, 4"));
    QCOMPARE(dialog->Limits().groups.at(0).members, (std::vector<int>{1, 3, 4}));

    // Security 7 lies beyond the count of 4, so it is named on the line.
    QVERIFY(groups->setData(members, QStringLiteral("1-3, 7"), Qt::EditRole));
    QCOMPARE(dialog->Verdict(), QStringLiteral("В группе «Группа 1» нет такой бумаги: 7"));
    // setData still accepts the unreadable text. It is shown as typed, while the members keep the
    // last list that did read.
    QVERIFY(groups->setData(members, QStringLiteral("1-"), Qt::EditRole));
    QVERIFY(dialog->Verdict().startsWith(
        QStringLiteral("В группе «Группа 1» список бумаг не понят: «1-»")));
    QCOMPARE(groups->data(members, Qt::DisplayRole).toString(), QStringLiteral("1-"));
    QCOMPARE(dialog->Limits().groups.at(0).members, (std::vector<int>{1, 3, 4}));
    // A semicolon separates numbers as well. Securities 2 and 4 alone under no bounds clash with
    // nothing.
    QVERIFY(groups->setData(members, QStringLiteral("2;4"), Qt::EditRole));
    QCOMPARE(dialog->Verdict(), QStringLiteral("Ограничения совместимы"));
  }

  // A group's name is its key in files: never blank, never another group's.
  void groupNamesAndRemoval() {
    dialog->AddGroup();
    dialog->AddGroup();
    GroupLimitsModel* groups = dialog->Groups();
    const QModelIndex second = groups->index(1, GroupLimitsModel::NameColumn);
    QCOMPARE(groups->Name(1), std::string("Группа 2"));
    // A blank name and the name of another group are both refused: setData returns false and the
    // name stays.
    QVERIFY(!groups->setData(second, QStringLiteral("  "), Qt::EditRole));
    QVERIFY(!groups->setData(second, QStringLiteral("Группа 1"), Qt::EditRole));
    // Surrounding spaces are trimmed before the name is stored.
    QVERIFY(groups->setData(second, QStringLiteral(" Акции "), Qt::EditRole));
    QCOMPARE(groups->Name(1), std::string("Акции"));
    // RemoveGroup removes the group at the group table's current row, here the first one.
    dialog->GroupTable()->setCurrentIndex(groups->index(0, GroupLimitsModel::NameColumn));
    dialog->RemoveGroup();
    QCOMPARE(groups->rowCount(), 1);
    QCOMPARE(groups->Name(0), std::string("Акции"));
    // Although "Группа 1" is free again after the removal, the new group is expected to be named
    // "Группа 2".
    dialog->AddGroup();
    QCOMPARE(groups->Name(1), std::string("Группа 2"));
  }

  // The same rule as the problem files' when the window saves a problem of another size.
  void followsTheSecurityCount() {
    const ProblemLimits limits{
        {"0,1", "0,2", "0,3"}, {}, {Group("A", {1, 2}, "", "0,5"), Group("B", {3}, "0,1", "")}};
    dialog->SetLimits(limits, 3, {"X", "Y", "Z"});
    // With names given, column 0 shows the security's number, two spaces, then its name.
    QCOMPARE(dialog->SecurityTable()->model()->data(SecurityCell(1, 0)).toString(),
             QStringLiteral("2  Y"));
    // Resizing must give exactly what LimitsForCount gives for the same limits. With no names, the
    // label falls back to the number alone.
    dialog->SetCount(5, {});
    QCOMPARE(dialog->Limits(), LimitsForCount(limits, 5));
    QCOMPARE(dialog->MemberChecks()->count(), 5);
    QCOMPARE(dialog->SecurityTable()->model()->data(SecurityCell(1, 0)).toString(),
             QStringLiteral("2"));
    // At two securities only one group is left: B, whose only member is 3, is gone.
    dialog->SetCount(2, {});
    QCOMPARE(dialog->Limits(), LimitsForCount(limits, 2));
    QCOMPARE(dialog->Groups()->rowCount(), 1);
    // Growing back does not restore the third lower bound lost at count 2; the new rows start
    // blank.
    dialog->SetCount(4, {});
    QCOMPARE(dialog->Limits().lower, (std::vector<std::string>{"0,1", "0,2", "", ""}));
  }

  // A block pasted at the current cell, an empty field no limit; copied back as it went in.
  // A block that does not fit, or holds a word, is refused whole and named on the line.
  void pasteAndCopyABlock() {
    QTableView* table = dialog->SecurityTable();
    // Upper is filled first so the test can show which cells the paste overwrites and which keep
    // 0,9.
    dialog->FillUpper(QStringLiteral("0,9"));
    table->setCurrentIndex(SecurityCell(1, SecurityLimitsModel::LowerColumn));
    // The 2×2 block starts at row 1's lower cell. Row 1 gets 0,1 and 0,5; row 2 gets a blank lower
    // bound and 0,4, replacing 0,9. The trailing line break adds no row.
    QVERIFY(dialog->PasteCells(table, QStringLiteral("0.1\t0.5\r\n\t0,4\r\n")));
    QCOMPARE(dialog->Limits().lower, (std::vector<std::string>{"", "0,1", "", ""}));
    QCOMPARE(dialog->Limits().upper, (std::vector<std::string>{"0,9", "0,5", "0,4", "0,9"}));
    table->selectionModel()->select(
        QItemSelection(SecurityCell(1, SecurityLimitsModel::LowerColumn),
                       SecurityCell(2, SecurityLimitsModel::UpperColumn)),
        QItemSelectionModel::ClearAndSelect);
    // Copying the same 2×2 selection gives cells joined by tabs and rows by "\n", with no trailing
    // break and a blank cell left empty.
    dialog->CopyCells(table);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0,1\t0,5\n\t0,4"));

    const ProblemLimits before = dialog->Limits();
    table->setCurrentIndex(SecurityCell(3, SecurityLimitsModel::LowerColumn));
    // From row 3, the last row, a two-row block would run past the table, so it is refused.
    QVERIFY(!dialog->PasteCells(table, QStringLiteral("0,1\n0,2")));
    QVERIFY2(dialog->Verdict().contains(QStringLiteral("не помещается")),
             qPrintable(dialog->Verdict()));
    QVERIFY(!dialog->PasteCells(table, QStringLiteral("0,1\tмного")));
    QVERIFY2(dialog->Verdict().contains(QStringLiteral("не число: «много»")),
             qPrintable(dialog->Verdict()));
    // Both refused pastes left every limit as it was: a block goes in whole or not at all.
    QCOMPARE(dialog->Limits(), before);
  }

  // Every control the keyboard reaches has a Russian name; the feasibility line is read as
  // its text.
  void namedForScreenReaders() {
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      // Controls that take no focus or are hidden inside the dialog are skipped, since the
      // keyboard never reaches them.
      if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(dialog.get())) continue;
      // A scroll area's viewport is skipped; the scroll area itself is checked under its own name.
      if (qobject_cast<QAbstractScrollArea*>(control->parentWidget()) != nullptr) continue;
      const auto* label = qobject_cast<QLabel*>(control);
      // A label is read as its text, so its text is what must carry the Russian name.
      const QString name = label != nullptr ? label->text() : control->accessibleName();
      QVERIFY2(!name.isEmpty() && name.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))),
               control->metaObject()->className());
    }
  }
};

// QTEST_MAIN creates the QApplication that the clipboard and widgets need. The .moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(LimitsDialogTest)
#include "LimitsDialogTest.moc"
