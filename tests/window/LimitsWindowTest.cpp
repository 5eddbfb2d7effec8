// «Ограничения» in the main window, under a decimal comma: its button and key, the limits
// following N, and the limits kept through problem files and the last problem.

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "LimitsDialog.h"
#include "WindowFixture.h"
#include "qtplatform/Hint.h"
#include "qtplatform/Panel.h"
#include "qtplatform/SpinEdit.h"
#include "support/LocaleOverride.h"

using namespace kelvora;
using namespace kelvora::testing;

Q_DECLARE_METATYPE(Qt::Key)

namespace {

// A Cyrillic letter has no ASCII text for QTest to make up: it is given with its own.
void PressCtrl(Qt::Key key) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  if (key > 0xff)
    QTest::sendKeyEvent(QTest::Click, target, key, QString(QChar(key).toLower()),
                        Qt::ControlModifier);
  else
    QTest::keyClick(target, key, Qt::ControlModifier);
}

ProblemGroup Group(std::string name, std::vector<int> members, std::string lower,
                   std::string upper) {
  return {std::move(name), std::move(lower), std::move(upper), std::move(members)};
}

}  // namespace

class LimitsWindowTest : public QObject {
  Q_OBJECT

 private:
  std::optional<TLocaleOverride> locale;
  TRecordingReporter reporter;
  std::unique_ptr<TfrmMain> window;
  QTemporaryDir folder;

  // Limits on three securities: every weight from 0 to 0,6 but the third's, a group.
  LimitsDialog* TypeLimits() {
    window->ShowLimitsDialog();
    LimitsDialog* dialog = window->LimitsWindow();
    dialog->FillLongOnly();
    dialog->FillUpper(QStringLiteral("0,6"));
    dialog->Securities()->setData(dialog->Securities()->index(2, SecurityLimitsModel::UpperColumn),
                                  QString(), Qt::EditRole);
    dialog->AddGroup();
    GroupLimitsModel* groups = dialog->Groups();
    groups->setData(groups->index(0, GroupLimitsModel::NameColumn), QStringLiteral("Акции и фонды"),
                    Qt::EditRole);
    groups->setData(groups->index(0, GroupLimitsModel::MembersColumn), QStringLiteral("1, 3"),
                    Qt::EditRole);
    groups->setData(groups->index(0, GroupLimitsModel::LowerColumn), QStringLiteral("0,25"),
                    Qt::EditRole);
    return dialog;
  }

  const ProblemLimits kTyped{
      {"0", "0", "0"}, {"0,6", "0,6", ""}, {Group("Акции и фонды", {1, 3}, "0,25", "")}};

 private slots:
  void init() {
    locale.emplace();
    TLocaleOverride::Set("LC_ALL", "ru_RU.UTF-8");
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
  }

  void cleanup() {
    DestroyMainWindow(window);
    locale.reset();
  }

  // Beside the analysis button, in the panel's free room; the rest of the panel as it was.
  void buttonInTheBottomPanel() {
    QToolButton* button = window->btnLimits;
    QCOMPARE(button->parentWidget(), static_cast<QWidget*>(window->pnParams));
    QCOMPARE(button->geometry(), QRect(534, 20, 30, 30));
    QCOMPARE(Hint(button), QStringLiteral("Ограничения на доли (Ctrl+L)"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Ограничения на доли"));
    // Reached by Tab after the other buttons, never by a click (the keys' test walks it).
    QCOMPARE(button->focusPolicy(), Qt::TabFocus);
    QVERIFY(window->LimitsWindow() == nullptr);
    button->click();
    QVERIFY(window->LimitsWindow() != nullptr && window->LimitsWindow()->isVisible());
  }

  void keyInEitherLayout_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Latin L") << Qt::Key_L;
    QTest::newRow("Russian Д") << static_cast<Qt::Key>(0x0414);
  }
  void keyInEitherLayout() {
    QFETCH(Qt::Key, key);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    PressCtrl(key);
    QVERIFY(window->LimitsWindow() != nullptr);
    QTRY_VERIFY(window->LimitsWindow()->isVisible());
  }

  // What the dialog shows is what the window keeps, through N's changes.
  void limitsFollowTheCount() {
    LimitsDialog* dialog = TypeLimits();
    QCOMPARE(window->Limits(), kTyped);
    window->sePn->SetValue(5);
    QCOMPARE(dialog->Securities()->rowCount(), 5);
    QCOMPARE(window->Limits().lower, (std::vector<std::string>{"0", "0", "0", "", ""}));
    QCOMPARE(dialog->Limits(), window->Limits());
    window->sePn->SetValue(2);
    QCOMPARE(window->Limits().upper, (std::vector<std::string>{"0,6", "0,6"}));
    QCOMPARE(window->Limits().groups.at(0).members, std::vector<int>{1});
    QCOMPARE(dialog->Limits(), window->Limits());
  }

  // Saved and opened again, in either format, and as the last problem; a dialog opened after
  // the file shows its limits.
  void keptByFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("text") << "limits.txt";
    QTest::newRow("table") << "limits.csv";
  }
  void keptByFiles() {
    QFETCH(QString, name);
    TypeLimits();
    const QString path = folder.filePath(name);
    QVERIFY(window->SaveProblemFile(path));
    window->LimitsWindow()->ClearSecurities();
    window->sePn->SetValue(4);
    QVERIFY(window->Limits() != kTyped);
    QVERIFY(window->OpenProblemFile(path));
    QCOMPARE(window->Limits(), kTyped);
    QCOMPARE(window->LimitsWindow()->Limits(), kTyped);
    QCOMPARE(window->LimitsWindow()->Verdict(), QStringLiteral("Ограничения совместимы"));
  }

  void keptAsTheLastProblem() {
    TypeLimits();
    QVERIFY(window->SaveLastProblem().isEmpty());
    DestroyMainWindow(window);
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window->OpenLastProblem());
    QCOMPARE(window->Limits(), kTyped);
    window->ShowLimitsDialog();
    QCOMPARE(window->LimitsWindow()->Limits(), kTyped);
  }
};

KELVORA_WINDOW_TEST_MAIN(LimitsWindowTest)
#include "LimitsWindowTest.moc"
