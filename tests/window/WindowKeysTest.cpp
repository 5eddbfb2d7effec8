// The window's own keys: F9 and Ctrl+Enter start and stop a run as btnGo does, from any
// control; Ctrl+Tab and Ctrl+Shift+Tab leave a table, where Tab moves between cells; Tab
// reaches the buttons after the inputs; the keys of the buttons, the weights list and the
// analysis window, in either keyboard layout.

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include "HeldCalculator.h"
#include "WindowFixture.h"
#include "qtplatform/Edit.h"
#include "qtplatform/Hint.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/KeyScript.h"

using namespace kelvora;
using namespace kelvora::testing;

Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Into the focused control; a run may have disabled it, and then into the window.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  QVERIFY(target);
  // A Cyrillic letter has no ASCII text for QTest to make up: it is given with its own.
  if (key > 0xff)
    QTest::sendKeyEvent(QTest::Click, target, key, QString(QChar(key).toLower()), modifiers);
  else
    QTest::keyClick(target, key, modifiers);
}

// The focus is in the control, or in its cell editor.
bool FocusIn(const QWidget* control) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (control->hasFocus() || control->isAncestorOf(focus));
}

}  // namespace

class WindowKeysTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TQtSynchronizer> synchronizer;
  TRecordingReporter reporter;
  std::shared_ptr<TSolveGate> gate;
  int runs = 0;
  std::unique_ptr<TfrmMain> window;

  QWidget* Control(const QString& name) const {
    if (name == "grid") return window->sgCovTable;
    if (name == "returns") return window->veEffect;
    if (name == "target") return window->edEE;
    if (name == "run button") return window->btnGo;
    return window->sePn;
  }

 private slots:
  // Serves the workers' calls to the main thread for the runs.
  void initTestCase() { synchronizer = std::make_unique<TQtSynchronizer>(); }
  void cleanupTestCase() { synchronizer.reset(); }

  void init() {
    reporter.messages.clear();
    gate = std::make_shared<TSolveGate>();
    runs = 0;
    TCalculatorFactory held = HeldRuns(gate);
    window = ShowMainWindow(
        {&reporter, [this, held](ICellTable* cov, ICellTable* returns, ICellTable* weights,
                                 Extended target, IMessageReporter* boxes) {
           ++runs;
           return held(cov, returns, weights, target, boxes);
         }});
    QVERIFY(window);
  }

  void cleanup() {
    if (gate) gate->Open();
    DestroyMainWindow(window);
  }

  void RunKeysAreNamedInTheHint() {
    QVERIFY(Hint(window->btnGo).contains(QStringLiteral("F9")));
    QVERIFY(Hint(window->btnGo).contains(QStringLiteral("Ctrl+Enter")));
  }

  void RunKeysStartAndStopARun_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("F9 in the count") << "count" << Qt::Key_F9 << Qt::KeyboardModifiers();
    QTest::newRow("F9 in a cell editor") << "returns" << Qt::Key_F9 << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Return in the target")
        << "target" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Enter in the grid")
        << "grid" << Qt::Key_Enter
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
  }

  // The first press starts a run, the second asks it to stop; while it stops (btnGo takes no
  // clicks) a third press starts nothing.
  void RunKeysStartAndStopARun() {
    QFETCH(QString, from);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TfrmMain& w = *window;
    Control(from)->setFocus();
    const QString typedInto = w.veEffect->Cells(1, 1);
    Press(key, modifiers);
    QCOMPARE(runs, 1);
    QVERIFY(w.Calculator() != nullptr);
    QTRY_COMPARE(gate->Arrivals(), 1);
    QCOMPARE(w.veEffect->Cells(1, 1), typedInto);  // the key typed nothing into a cell

    Press(key, modifiers);
    QVERIFY(!w.btnGo->isEnabled());
    QVERIFY(w.Calculator() != nullptr && w.Calculator()->Terminated());
    Press(key, modifiers);
    QTRY_VERIFY(w.Calculator() == nullptr && w.btnGo->isEnabled());
    QCOMPARE(runs, 1);
  }

  void PlainEnterAndF9WithModifiersStartNothing() {
    window->edEE->setFocus();
    Press(Qt::Key_Return, Qt::NoModifier);
    Press(Qt::Key_F9, Qt::ShiftModifier);
    Press(Qt::Key_Return, Qt::AltModifier);
    QCOMPARE(runs, 0);
  }

  void CtrlTabLeavesATable_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("to");
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers ctrlShift(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("grid forward") << "grid" << false << Qt::Key_Tab << ctrl << "returns";
    QTest::newRow("grid editor forward") << "grid" << true << Qt::Key_Tab << ctrl << "returns";
    QTest::newRow("grid back") << "grid" << false << Qt::Key_Backtab << ctrlShift << "target";
    QTest::newRow("grid editor back") << "grid" << true << Qt::Key_Backtab << ctrlShift << "target";
    QTest::newRow("grid back as Tab+Shift")
        << "grid" << false << Qt::Key_Tab << ctrlShift << "target";
    QTest::newRow("returns forward to the buttons")
        << "returns" << true << Qt::Key_Tab << ctrl << "run button";
    QTest::newRow("returns back") << "returns" << true << Qt::Key_Backtab << ctrlShift << "grid";
  }

  void CtrlTabLeavesATable() {
    QFETCH(QString, from);
    QFETCH(bool, editorOpen);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, to);
    auto* table = static_cast<TStringGrid*>(Control(from));
    table->setFocus();
    table->SetCurrentCell(2, 1);
    if (editorOpen) table->SetEditorMode(true);
    QCOMPARE(table->EditorMode(), editorOpen);
    Press(key, modifiers);
    QVERIFY2(FocusIn(Control(to)),
             qPrintable(QApplication::focusWidget()->objectName() + " " +
                        QApplication::focusWidget()->metaObject()->className()));
  }

  // Tab alone stays in the table; a value typed before Ctrl+Tab is kept.
  void TabStaysCtrlTabKeepsTheTypedValue() {
    TfrmMain& w = *window;
    w.veEffect->setFocus();
    w.veEffect->SetCurrentCell(1, 1);
    TypeKeys(nullptr, QStringLiteral("↹"));
    QVERIFY(FocusIn(w.veEffect));
    QCOMPARE(w.veEffect->Row(), 2);
    TypeKeys(nullptr, QStringLiteral("7"));
    Press(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(FocusIn(w.btnGo));
    QCOMPARE(w.veEffect->Cells(1, 2),
             QStringLiteral("7 ") + w.ZeroText().mid(1, 1) + QStringLiteral("     "));
  }
  // A key script through the whole window: Tab from the count to the target and into the
  // grid, where it moves between cells; Ctrl+Tab on to the returns and out to the buttons,
  // which Tab takes left to right and then round to the count; Shift+Tab back from the
  // buttons to the returns. Space clicks
  // the button that has the focus; a click on a button leaves the focus where it was.
  void TheKeyboardReachesEveryControl() {
    TfrmMain& w = *window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.sePn->setFocus();
    const auto next = [](Qt::KeyboardModifiers modifiers, QWidget* expected) {
      Press(Qt::Key_Tab, modifiers);
      const QWidget* focus = QApplication::focusWidget();
      return FocusIn(expected) ? QString()
                               : expected->objectName() + " expected, focus in " +
                                     (focus ? focus->objectName() : QStringLiteral("nothing"));
    };
    const Qt::KeyboardModifiers none;
    QCOMPARE(next(none, w.edEE), QString());
    QCOMPARE(next(none, w.sgCovTable), QString());
    QCOMPARE(next(none, w.sgCovTable), QString());
    QCOMPARE(next(Qt::ControlModifier, w.veEffect), QString());
    QCOMPARE(next(Qt::ControlModifier, w.btnGo), QString());
    for (QWidget* button : QList<QWidget*>{w.btnClear, w.btnDepend, w.btnOpen, w.btnSave,
                                           w.btnImport, w.btnAnalysis, w.btnLimits})
      QCOMPARE(next(none, button), QString());
    QCOMPARE(next(none, w.sePn), QString());
    w.btnClear->setFocus(Qt::TabFocusReason);
    QCOMPARE(next(Qt::ShiftModifier, w.btnGo), QString());
    QCOMPARE(next(Qt::ShiftModifier, w.veEffect), QString());

    w.btnDepend->setFocus(Qt::TabFocusReason);
    const bool mirrored = w.btnDepend->Down();
    Press(Qt::Key_Space, none);
    QCOMPARE(w.btnDepend->Down(), !mirrored);
    w.edEE->setFocus();
    QTest::mouseClick(w.btnDepend, Qt::LeftButton);
    QCOMPARE(w.btnDepend->Down(), mirrored);
    QVERIFY(w.edEE->hasFocus());
  }

  void ButtonKeysAreNamedInTheHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("clear") << "btnClear"
                           << "Ctrl+Shift+Delete";
    QTest::newRow("mirror") << "btnDepend"
                            << "Ctrl+M";
    QTest::newRow("import") << "btnImport"
                            << "Ctrl+I";
    QTest::newRow("open") << "btnOpen"
                          << "Ctrl+O";
    QTest::newRow("last problem") << "btnOpen"
                                  << "Ctrl+Shift+O";
    QTest::newRow("weights list") << "veWeigth"
                                  << "F6";
    QTest::newRow("copy the result") << "veWeigth"
                                     << "Ctrl+Shift+C";
  }

  void ButtonKeysAreNamedInTheHints() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    auto* control = window->findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY2(Hint(control).contains(key), qPrintable(Hint(control)));
  }

  void MirrorKeyTogglesInEitherLayout_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Latin M") << Qt::Key_M;
    QTest::newRow("Russian Ь") << static_cast<Qt::Key>(0x042C);
  }

  // From the grid's open cell editor too: the key types nothing into the cell.
  void MirrorKeyTogglesInEitherLayout() {
    QFETCH(Qt::Key, key);
    TfrmMain& w = *window;
    QVERIFY(w.btnDepend->Down());
    w.sgCovTable->setFocus();
    w.sgCovTable->SetCurrentCell(2, 1);
    w.sgCovTable->SetEditorMode(true);
    const QString cell = w.sgCovTable->Cells(2, 1);
    Press(key, Qt::ControlModifier);
    QVERIFY(!w.btnDepend->Down());
    Press(key, Qt::ControlModifier);
    QVERIFY(w.btnDepend->Down());
    QCOMPARE(w.sgCovTable->Cells(2, 1), cell);
  }

  void ClearKeyZeroesTheTables() {
    TfrmMain& w = *window;
    w.veEffect->SetCells(1, 1, QStringLiteral("12"));
    w.edEE->setFocus();
    Press(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.veEffect->Cells(1, 1), w.ZeroText());
    QCOMPARE(w.edEE->text(), w.ZeroText());
  }

  // F6 reaches the weights list, which Tab passes by; Ctrl+Shift+C there copies the result.
  void WeightsListKeys() {
    TfrmMain& w = *window;
    w.edEE->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Press(Qt::Key_F6, Qt::NoModifier);
    QVERIFY(FocusIn(w.veWeigth));
    Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QApplication::clipboard()->text() != QStringLiteral("before"));
  }

  // With a last problem kept, Ctrl+O still goes straight to the file dialog (the button's
  // menu is for the mouse); Ctrl+Shift+O opens the last problem.
  void OpenKeysInEitherLayout_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Latin O") << Qt::Key_O;
    QTest::newRow("Russian Щ") << static_cast<Qt::Key>(0x0429);
  }

  void OpenKeysInEitherLayout() {
    QFETCH(Qt::Key, key);
    TfrmMain& w = *window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString quarter = QStringLiteral("0") + w.ZeroText().mid(1, 1) + QStringLiteral("25");
    w.veEffect->SetCells(1, 1, quarter);
    QVERIFY(w.SaveLastProblem().isEmpty());
    w.veEffect->SetCells(1, 1, w.ZeroText());
    w.edEE->setFocus();
    Press(key, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.veEffect->Cells(1, 1).remove(QLatin1Char(' ')).left(4), quarter);
    QString shown;
    QTimer::singleShot(0, &w, [&shown] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      shown = modal->metaObject()->className();
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) dialog->reject();
    });
    Press(key, Qt::ControlModifier);
    QCOMPARE(shown, QStringLiteral("QFileDialog"));
    QFile::remove(TfrmMain::LastProblemPath());
  }
};

KELVORA_WINDOW_TEST_MAIN(WindowKeysTest)
#include "WindowKeysTest.moc"
