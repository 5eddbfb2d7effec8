// Range selection and the clipboard in the window: copying a block of the input tables,
// pasting blocks (growing N, refusing bad fields), the open cell editor's own paste, and
// copying the result.

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <optional>

#include "ExampleInWindow.h"
#include "WindowFixture.h"
#include "qtplatform/Edit.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/LocaleOverride.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Grid input goes to the item view set as the grid's focus proxy, so key and mouse events are sent
// there.
QAbstractItemView* ViewOf(TStringGrid* grid) {
  return qobject_cast<QAbstractItemView*>(grid->focusProxy());
}

// Grid coordinates count the fixed header as column and row 0, which the view's model does not
// hold, so cell (col, row) is model index (row - 1, col - 1).
QPoint CellCentre(TStringGrid* grid, int col, int row) {
  QAbstractItemView* view = ViewOf(grid);
  return view->visualRect(view->model()->index(row - 1, col - 1)).center();
}

void Click(TStringGrid* grid, int col, int row, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseClick(ViewOf(grid)->viewport(), Qt::LeftButton, modifiers,
                    CellCentre(grid, col, row));
}

// Sent to the focused widget, as a real key press would be, so an open cell editor receives it
// rather than the grid.
void PressCtrl(Qt::Key key) {
  QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
}

QString Clipboard() {
  return QApplication::clipboard()->text();
}

void SetClipboard(const QString& text) {
  QApplication::clipboard()->setText(text);
}

// Every text of the three tables and the target, for comparing before and after.
QStringList Shown(const TfrmMain& w) {
  // The order is fixed (N, the target text, every covariance cell including headers, then both
  // columns of the returns and weights lists), so two snapshots compare cell by cell.
  QStringList shown{QString::number(w.sePn->Value()), w.edEE->text()};
  for (int r = 0; r < w.sgCovTable->RowCount(); ++r)
    for (int c = 0; c < w.sgCovTable->ColCount(); ++c) shown << w.sgCovTable->Cells(c, r);
  for (const TStringGrid* list :
       {static_cast<TStringGrid*>(w.veEffect), static_cast<TStringGrid*>(w.veWeigth)})
    for (int r = 0; r < list->RowCount(); ++r) shown << list->Cells(0, r) << list->Cells(1, r);
  return shown;
}

// Swaps the point for the window's separator; ZeroText() reads like "0,00000", so its character at
// index 1 is that separator.
QString Sep(const char* text, QChar separator) {
  return QString::fromUtf8(text).replace(QLatin1Char('.'), separator);
}

}  // namespace

class ClipboardTest : public QObject {
  Q_OBJECT

 private:
  // Collects the messages the window would show; tests expect none, or exactly one for a refused
  // paste.
  TRecordingReporter reporter;
  std::unique_ptr<TfrmMain> window;
  // Emplaced in init and reset in cleanup, so each test's locale change is undone before the next
  // test.
  std::optional<TLocaleOverride> locale;
  std::unique_ptr<TQtSynchronizer> synchronizer;

  // Any previous window is destroyed, and the new one is built only after LC_ALL is set, so it
  // takes the locale's separator from the start.
  void Open(const char* localeName) {
    DestroyMainWindow(window);
    TLocaleOverride::Set("LC_ALL", localeName);
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
  }

  // Focus comes first, then the current cell, so the shortcuts that follow reach this grid.
  void FocusCell(TStringGrid* grid, int col, int row) {
    grid->setFocus();
    grid->SetCurrentCell(col, row);
  }

  // The three-security example, solved by the real calculator.
  void RunExample(const char* target) {
    TfrmMain& w = *window;
    // The target is written with the window's separator before the example is entered.
    EnterExample(w, Sep(target, w.ZeroText().at(1)));
    w.btnGo->click();
    // Waits for the calculator to finish; any message would mean the run was refused or failed.
    QTRY_VERIFY(IsIdle(w));
    QVERIFY(reporter.messages.empty());
  }

 private slots:
  // One synchronizer serves the whole test case: it is created before any window and dropped after
  // the last.
  void initTestCase() { synchronizer = std::make_unique<TQtSynchronizer>(); }
  void cleanupTestCase() { synchronizer.reset(); }

  void init() {
    reporter.messages.clear();
    locale.emplace();
    // Each test starts from a fresh window in the Russian locale, where the separator is a comma.
    Open("ru_RU.UTF-8");
  }

  void cleanup() {
    DestroyMainWindow(window);
    locale.reset();
  }

  void rangeIsSelectedByShiftAndCtrlA() {
    TStringGrid* grid = window->sgCovTable;
    // Five securities give a 5×5 data area for the selections below.
    window->sePn->SetValue(5);
    FocusCell(grid, 2, 2);
    QCOMPARE(grid->Selection(), (TGridRect{2, 2, 2, 2}));
    QTest::keyClick(ViewOf(grid), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(ViewOf(grid), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(ViewOf(grid), Qt::Key_Down, Qt::ShiftModifier);
    // TGridRect is {left, top, right, bottom}: from (2, 2), one step right and two down reach (3,
    // 4).
    QCOMPARE(grid->Selection(), (TGridRect{2, 2, 3, 4}));

    Click(grid, 4, 1);
    QCOMPARE(grid->Selection(), (TGridRect{4, 1, 4, 1}));
    Click(grid, 1, 3, Qt::ShiftModifier);
    // Shift-click extends from the clicked anchor (4, 1) to (1, 3), and the rectangle is
    // normalised to {1, 1, 4, 3}.
    QCOMPARE(grid->Selection(), (TGridRect{1, 1, 4, 3}));
    // A plain click selects a cell without opening its editor.
    QVERIFY(!grid->EditorMode());

    QTest::mousePress(ViewOf(grid)->viewport(), Qt::LeftButton, {}, CellCentre(grid, 5, 5));
    QTest::mouseMove(ViewOf(grid)->viewport(), CellCentre(grid, 3, 4));
    QTest::mouseRelease(ViewOf(grid)->viewport(), Qt::LeftButton, {}, CellCentre(grid, 3, 4));
    // Dragging up and left from (5, 5) to (3, 4) is normalised the same way.
    QCOMPARE(grid->Selection(), (TGridRect{3, 4, 5, 5}));

    PressCtrl(Qt::Key_A);
    // Ctrl+A covers the data cells only, not the fixed header.
    QCOMPARE(grid->Selection(), (TGridRect{1, 1, 5, 5}));
  }

  void copiesRangeOrCurrentCellTabSeparated() {
    TfrmMain& w = *window;
    w.sgCovTable->SetCells(2, 1, QStringLiteral("0,5"));
    w.sgCovTable->SetCells(3, 2, QStringLiteral(" 1,25"));  // a blank left by the mask
    FocusCell(w.sgCovTable, 2, 1);
    w.sgCovTable->SetSelection({2, 1, 3, 2});
    PressCtrl(Qt::Key_C);
    // Cells are joined with tabs and rows with newlines; untouched cells copy as shown, "0,00000",
    // and the leading blank of " 1,25" is dropped.
    QCOMPARE(Clipboard(), QString("0,5\t0,00000\n0,00000\t1,25"));

    // The Russian layout's letter on the key of C.
    FocusCell(w.sgCovTable, 3, 2);
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), static_cast<Qt::Key>(0x0421),
                        QString(QChar(0x0441)), Qt::ControlModifier);
    QCOMPARE(Clipboard(), QString("1,25"));

    // The returns list keeps its cell editor open: its whole text selected copies the cell.
    w.veEffect->SetCells(1, 2, QStringLiteral("0,15"));
    FocusCell(w.veEffect, 1, 2);
    QVERIFY(w.veEffect->EditorMode());
    // Cleared first, so the check cannot pass on the previous copy.
    SetClipboard(QString());
    PressCtrl(Qt::Key_C);
    QCOMPARE(Clipboard(), QString("0,15"));
  }

  void pastesBlockWithEitherSeparatorAsWritten_data() {
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Both \n and \r\n end rows, and a trailing newline adds no empty row.
    const QString tabs = "0,1\t0,2\t0,3\n0,4\t0,5\t0,6\r\n0,7\t0,8\t0,9\n";
    QTest::newRow("tabs, comma window") << "ru_RU.UTF-8" << tabs << "0,1"
                                        << "0,9";
    QTest::newRow("tabs, point window") << "C" << tabs << "0.1"
                                        << "0.9";
    QTest::newRow("semicolons") << "ru_RU.UTF-8"
                                << "0,1;0,2;0,3\n0,4;0,5;0,6\n0,7;0,8;0,9"
                                << "0,1"
                                << "0,9";
    // Runs of spaces split the fields, and the points are rewritten to the comma of a Russian
    // window.
    QTest::newRow("spaces, points") << "ru_RU.UTF-8"
                                    << "0.1 0.2  0.3\n0.4 0.5 0.6\n0.7 0.8 0.9"
                                    << "0,1"
                                    << "0,9";
  }

  // At (2, 2) of four securities: the mirror toggle is down, but the block is not mirrored.
  void pastesBlockWithEitherSeparatorAsWritten() {
    QFETCH(QString, localeName);
    QFETCH(QString, block);
    QFETCH(QString, first);
    QFETCH(QString, last);
    Open(localeName.toLatin1().constData());
    TfrmMain& w = *window;
    // A 3×3 block at (2, 2) ends at (4, 4), so N stays 4.
    w.sePn->SetValue(4);
    QVERIFY(w.btnDepend->Down());
    FocusCell(w.sgCovTable, 2, 2);
    SetClipboard(block);
    PressCtrl(Qt::Key_V);

    QVERIFY(reporter.messages.empty());
    QCOMPARE(w.sePn->Value(), 4);
    QCOMPARE(w.sgCovTable->Cells(2, 2), first);
    QCOMPARE(w.sgCovTable->Cells(4, 4), last);
    const QChar sep = w.ZeroText().at(1);
    // Not mirrored: (3, 2) holds 0.2 while (2, 3) holds 0.4, each as pasted.
    QCOMPARE(w.sgCovTable->Cells(3, 2), QString("0") + sep + "2");
    QCOMPARE(w.sgCovTable->Cells(2, 3), QString("0") + sep + "4");
    // Row 1 and column 1 lie outside the block and keep their zeros.
    for (int k = 1; k <= 4; ++k) {
      QCOMPARE(w.sgCovTable->Cells(1, k), w.ZeroText());
      QCOMPARE(w.sgCovTable->Cells(k, 1), w.ZeroText());
    }
    // The pasted block becomes the selection.
    QCOMPARE(w.sgCovTable->Selection(), (TGridRect{2, 2, 4, 4}));
  }

  // Past the last security the tables grow to fit in one step, new cells holding zeros.
  void blockRunningPastTheLastSecurityGrowsN() {
    TfrmMain& w = *window;
    FocusCell(w.sgCovTable, 3, 2);
    // Two rows of three pasted at (3, 2) reach column 5, one past N = 4, so N becomes 5.
    SetClipboard("1\t2\t3\n4\t5\t6");
    PressCtrl(Qt::Key_V);
    QVERIFY(reporter.messages.empty());
    QCOMPARE(w.sePn->Value(), 5);
    // Six rows and columns: five securities plus the header.
    QCOMPARE(w.sgCovTable->RowCount(), 6);
    QCOMPARE(w.sgCovTable->ColCount(), 6);
    QCOMPARE(w.veEffect->RowCount(), 6);
    QCOMPARE(w.veWeigth->RowCount(), 6);
    // The new header cells carry the fifth security's number.
    QCOMPARE(w.sgCovTable->Cells(5, 0), QString("5"));
    QCOMPARE(w.veEffect->Cells(0, 5), QString("5"));
    QCOMPARE(w.veEffect->Cells(1, 5), w.ZeroText());
    QCOMPARE(w.sgCovTable->Cells(3, 2), QString("1"));
    QCOMPARE(w.sgCovTable->Cells(5, 3), QString("6"));
    // Cells in the new row and column that the block did not cover hold zeros, and the existing
    // (1, 4) keeps its zero.
    QCOMPARE(w.sgCovTable->Cells(5, 5), w.ZeroText());
    QCOMPARE(w.sgCovTable->Cells(1, 4), w.ZeroText());
  }

  void refusedBlockChangesNothing_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("message");
    // Fields are counted from 1 within the block: "abc" is its second row, second column.
    QTest::newRow("not a number") << "sgCovTable" << 1 << "0,1\t0,2\n0,3\tabc"
                                  << "строка 2, столбец 2: \"abc\" не число";
    // Pasted at row 3, this block would grow N, but its bad field refuses it before anything
    // grows.
    QTest::newRow("bad field of a growing block") << "sgCovTable" << 3 << "1;2;3\n4;x;6"
                                                  << "строка 2, столбец 2";
    QTest::newRow("ragged") << "sgCovTable" << 1 << "1\t2\n3"
                            << "не прямоугольный";
    // 99 rows pasted from row 3 reach row 101, which would need 101 securities.
    QTest::newRow("more than 100")
        << "sgCovTable" << 3 << QString("1\n").repeated(99) << "потребовал бы 101";
    // Only whitespace, so the block holds no fields at all.
    QTest::newRow("empty") << "sgCovTable" << 1 << " \n"
                           << "нет чисел";
    QTest::newRow("returns, a square block") << "veEffect" << 1 << "1\t2\n3\t4"
                                             << "один столбец";
    QTest::newRow("returns, bad field") << "veEffect" << 2 << "0,1\n0,2\n-"
                                        << "строка 3";
  }

  void refusedBlockChangesNothing() {
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, block);
    QFETCH(QString, message);
    // The table to paste into is looked up by the object name given in the data row.
    auto* grid = Control<TStringGrid>(window.get(), table.toLatin1().constData());
    // A non-zero cell makes the before-and-after snapshot sensitive to any overwrite or reset of
    // the table.
    window->sgCovTable->SetCells(2, 2, QStringLiteral("0,5"));
    const QStringList before = Shown(*window);
    FocusCell(grid, 1, row);
    SetClipboard(block);
    PressCtrl(Qt::Key_V);
    // Exactly one message, naming the refused field or shape, while the snapshot stays unchanged.
    QCOMPARE(reporter.messages.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(reporter.messages[0].text).contains(message),
             reporter.messages[0].text.c_str());
    QCOMPARE(Shown(*window), before);
  }

  // The returns list keeps its editor open, yet takes a pasted column, or a row as a column.
  void returnsListTakesAColumnOrARow() {
    TfrmMain& w = *window;
    FocusCell(w.veEffect, 1, 2);
    QVERIFY(w.veEffect->EditorMode());
    // A column of three pasted from row 2 fills rows 2 to 4 of four, so N is unchanged and row 1
    // keeps its zero.
    SetClipboard("0,12\n0,13\n0,14");
    PressCtrl(Qt::Key_V);
    QVERIFY(reporter.messages.empty());
    QCOMPARE(w.sePn->Value(), 4);
    QCOMPARE(w.veEffect->Cells(1, 1), w.ZeroText());
    QCOMPARE(w.veEffect->Cells(1, 2), QString("0,12"));
    QCOMPARE(w.veEffect->Cells(1, 4), QString("0,14"));

    w.veEffect->SetCurrentCell(1, 1);
    // A single row of two values is laid down the column from row 1, overwriting rows 1 and 2 and
    // leaving row 3 at 0,13.
    SetClipboard("0.2;0.3");
    PressCtrl(Qt::Key_V);
    QCOMPARE(w.veEffect->Cells(1, 1), QString("0,2"));
    QCOMPARE(w.veEffect->Cells(1, 2), QString("0,3"));
    QCOMPARE(w.veEffect->Cells(1, 3), QString("0,13"));
    // The open editor takes the pasted text: leaving the cell keeps it.
    w.veEffect->SetCurrentCell(1, 3);
    QCOMPARE(w.veEffect->Cells(1, 1), QString("0,2"));
  }

  // A single field goes into an open cell editor as if typed there, through the mask; a block
  // still goes to the table.
  void openEditorTakesASingleField() {
    TfrmMain& w = *window;
    FocusCell(w.sgCovTable, 2, 1);
    // The editor is opened explicitly on (2, 1), and its starting text is kept to show that the
    // paste changed it.
    w.sgCovTable->SetEditorMode(true);
    auto* editor = qobject_cast<QLineEdit*>(w.sgCovTable->InplaceEditor());
    QVERIFY(editor);
    const QString opened = editor->text();
    SetClipboard("5.25");
    PressCtrl(Qt::Key_V);
    QVERIFY(w.sgCovTable->EditorMode());
    QVERIFY(editor->text() != opened);
    // The mask may pad with blanks, so they are removed before comparing; the point in "5.25" has
    // become the comma.
    QCOMPARE(w.sgCovTable->Cells(2, 1).remove(' '), QString("5,25"));
    QCOMPARE(w.sgCovTable->Cells(3, 1), w.ZeroText());

    SetClipboard("0,5\t0,6");
    PressCtrl(Qt::Key_V);
    // A two-field block closes the editor and writes both table cells starting at (2, 1).
    QVERIFY(!w.sgCovTable->EditorMode());
    QCOMPARE(w.sgCovTable->Cells(2, 1), QString("0,5"));
    QCOMPARE(w.sgCovTable->Cells(3, 1), QString("0,6"));
  }

  // The hand-solved example: the weights and the risk as the window shows them.
  void copiesResultFromMenuAndWeightsList() {
    RunExample(example::kTarget);
    TfrmMain& w = *window;
    // A header row, one row per security, then the minimum risk, with points swapped for the
    // window's separator.
    const QString expected =
        Sep("Бумага\tУдельный вес\n1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\n"
            "Минимальный риск\t0.1971386222",
            w.ZeroText().at(1));
    auto* action = w.findChild<QAction*>(QStringLiteral("actCopyResult"));
    QVERIFY(action);
    QCOMPARE(action->text(), QString("Копировать результат"));
    // Both the weights list and the minimum-risk label offer the action in their context menus.
    for (QWidget* control :
         {static_cast<QWidget*>(w.veWeigth), static_cast<QWidget*>(w.stMinRisk)}) {
      QCOMPARE(control->contextMenuPolicy(), Qt::ActionsContextMenu);
      QVERIFY(control->actions().contains(action));
    }
    action->trigger();
    QCOMPARE(Clipboard(), expected);

    SetClipboard(QString());
    // Ctrl+C on a cell of the weights list copies the whole result, not just that cell.
    Click(w.veWeigth, 1, 2);
    PressCtrl(Qt::Key_C);
    QCOMPARE(Clipboard(), expected);
  }

  // A target beyond every return: solved by hand, w = (-1.5, 1, 1.5) (the only direction
  // keeping both constraints, (1, -2, 1), is orthogonal to V w there) and risk = sqrt(0.57).
  // The list shows «Исключить» for the first and the last (the second lies a rounding above
  // 1 or not); the copy has every weight as a number.
  void copiedResultHoldsExcludedWeights() {
    RunExample("0.3");
    TfrmMain& w = *window;
    // The first and third weights, -1.5 and 1.5, fall outside 0..1 and are shown as «Исключить» in
    // the list.
    QCOMPARE(w.veWeigth->Cells(1, 1), QString("Исключить"));
    QCOMPARE(w.veWeigth->Cells(1, 3), QString("Исключить"));
    w.findChild<QAction*>(QStringLiteral("actCopyResult"))->trigger();
    // The copy keeps both excluded weights as numbers, written with a comma because the window is
    // Russian.
    QCOMPARE(Clipboard(), QString("Бумага\tУдельный вес\n1\t-1,5\n2\t1\n3\t1,5\n"
                                  "Минимальный риск\t0,7549834435"));

    // Cleared, neither the list nor the minimum risk shows that run any more.
    w.btnClear->click();
    // After clearing, the minimum risk reads "0" and each weight copies as ZeroText().
    QCOMPARE(w.stMinRisk->text(), QString("0"));
    w.findChild<QAction*>(QStringLiteral("actCopyResult"))->trigger();
    const QString zero = w.ZeroText();
    QCOMPARE(Clipboard(), "Бумага\tУдельный вес\n1\t" + zero + "\n2\t" + zero + "\n3\t" + zero +
                              "\nМинимальный риск\t0");
  }
};

KELVORA_WINDOW_TEST_MAIN(ClipboardTest)

#include "ClipboardTest.moc"
