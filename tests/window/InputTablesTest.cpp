// The window's input tables: edit masks typed into real cell editors, mirroring, resizing,
// clearing and normalising, under a comma and under a point separator.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <optional>

#include "WindowFixture.h"
#include "platform/FloatConvert.h"
#include "qtplatform/Edit.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/KeyScript.h"
#include "support/LocaleOverride.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The window's zero text under the ru_RU locale that init sets; PointSeparatorAtCreation shows its
// point form "0.00000" under the C locale.
const QString kZero = QStringLiteral("0,00000");

// Reaches the grid's model through its focus proxy, taken to be an item view; the tests listen to
// that model's signals to count row, column and data changes. Model row 0 is security 1, since the
// header row is not a model row.
QAbstractItemModel* ModelOf(TStringGrid* grid) {
  return qobject_cast<QAbstractItemView*>(grid->focusProxy())->model();
}

// Reads the open in-place editor's text, or "<closed>" when no line-edit editor is open, so a
// failed comparison shows a readable value.
QString EditorText(TStringGrid* grid) {
  auto* editor = qobject_cast<QLineEdit*>(grid->InplaceEditor());
  return editor ? editor->text() : QStringLiteral("<closed>");
}

// Types `keys` into cell (col, row) of `grid`, then leaves the cell with Tab.
void TypeIntoCell(TStringGrid* grid, int col, int row, const QString& keys) {
  // TypeKeys is given no widget, so the grid takes focus first and only then moves its current
  // cell to (col, row).
  grid->setFocus();
  grid->SetCurrentCell(col, row);
  TypeKeys(nullptr, keys);
  // Leaving with Tab hands the editor's text back to the cell, which is what Cells then returns;
  // without it the typed text would still sit in the editor.
  TypeKeys(nullptr, QStringLiteral("↹"));
}

}  // namespace

// Every test gets a fresh window made under ru_RU (decimal comma) unless it reopens one itself;
// the worker calls of a run are served by one synchronizer shared by all tests.
class InputTablesTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TQtSynchronizer> synchronizer;
  TRecordingReporter reporter;
  std::unique_ptr<TfrmMain> window;
  std::optional<TLocaleOverride> locale;

  // The locale is set before the window is made because the window reads its decimal separator
  // once, at creation, as the last steps of PointSeparatorAtCreation show.
  void Open(const char* localeName) {
    TLocaleOverride::Set("LC_ALL", localeName);
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
  }

 private slots:
  // Serves the workers' calls to the main thread for the runs.
  void initTestCase() { synchronizer = std::make_unique<TQtSynchronizer>(); }
  // Reset only after the last test's cleanup has destroyed its window, so no window outlives the
  // synchronizer.
  void cleanupTestCase() { synchronizer.reset(); }

  void init() {
    reporter.messages.clear();
    // The override object spans one test: cleanup resets it only after the window made under it is
    // gone.
    locale.emplace();
    Open("ru_RU.UTF-8");
  }

  void cleanup() {
    DestroyMainWindow(window);
    locale.reset();
  }

  // Masks are right-aligned, so a mask with more positions than the zero text shows its spare
  // leading positions as '_': the off-diagonal mask "#0,00000" has a sign slot, the diagonal
  // "0,00000" fits exactly, the return mask "00,00000" has a second integer digit.
  void EditorsOpenTheZeroTextRightAligned() {
    TfrmMain& w = *window;
    QCOMPARE(w.ZeroText(), kZero);
    w.sgCovTable->setFocus();
    w.sgCovTable->SetCurrentCell(2, 1);
    w.sgCovTable->SetEditorMode(true);
    QCOMPARE(EditorText(w.sgCovTable), QString("_0,00000"));
    w.sgCovTable->SetCurrentCell(2, 2);
    w.sgCovTable->SetEditorMode(true);
    QCOMPARE(EditorText(w.sgCovTable), QString("0,00000"));
    w.veEffect->setFocus();  // its editor is always shown
    QCOMPARE(EditorText(w.veEffect), QString("_0,00000"));
  }

  void MasksTakeWhatTheirPositionsAllow_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("handedBack");
    // handedBack is the cell text after Tab, with each blank position as a space. "-1,5" fills the
    // sign slot, a digit and one of five fraction places, leaving four blanks.
    QTest::newRow("covariance negative") << "grid" << 2 << 3 << "-1,5"
                                         << "-1,5    ";
    // 'x' is refused and the '9' finds no position left after five fraction digits.
    QTest::newRow("covariance two digits") << "grid" << 1 << 3 << "12,34567x9"
                                           << "12,34567";
    // The sign slot also takes a digit, so '4' fills it; the '-' is then refused in the digit
    // position, which stays blank.
    QTest::newRow("covariance sign only first") << "grid" << 3 << 1 << "4-"
                                                << "4 ,     ";
    QTest::newRow("covariance plus") << "grid" << 3 << 1 << "+,25"
                                     << "+ ,25   ";
    // The diagonal mask has no sign slot, so '-' is refused there.
    QTest::newRow("variance no sign") << "grid" << 2 << 2 << "-7,1"
                                      << "7,1    ";
    // A variance has one integer digit, so the '8' passes the separator into the fraction.
    QTest::newRow("variance one digit") << "grid" << 3 << 3 << "98"
                                        << "9,8    ";
    // The comma jumps to the separator, leaving the second integer position blank.
    QTest::newRow("return two digits") << "list" << 1 << 2 << "5,5"
                                       << "5 ,5    ";
    QTest::newRow("return no sign") << "list" << 1 << 1 << "-12,3"
                                    << "12,3    ";
    // Home, then Right, puts the '5' in the second integer position; the rest keeps the zero text
    // the editor opened with.
    QTest::newRow("return second digit only") << "list" << 1 << 3 << "⇤→5"
                                              << " 5,00000";
  }

  void MasksTakeWhatTheirPositionsAllow() {
    QFETCH(QString, table);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, keys);
    QFETCH(QString, handedBack);
    // Both tables are reached as TStringGrid; the cast gives the conditional one common type.
    TStringGrid* grid =
        table == "grid" ? static_cast<TStringGrid*>(window->sgCovTable) : window->veEffect;
    TypeIntoCell(grid, col, row, keys);
    QCOMPARE(grid->Cells(col, row), handedBack);
  }

  void MirroringFollowsTheToggle() {
    TfrmMain& w = *window;
    // Mirroring starts on, so an edit to (c, r) of the covariance grid is copied to (r, c).
    QVERIFY(w.btnDepend->Down());
    w.sgCovTable->setFocus();
    w.sgCovTable->SetCurrentCell(2, 3);
    TypeKeys(nullptr, "-1");
    // Mirrored on every change, blanks included, before the cell is left.
    QCOMPARE(w.sgCovTable->Cells(3, 2), QString("-1,     "));
    // The comma ends the integer part; the '5' goes into the fraction and Tab closes the cell.
    TypeKeys(nullptr, ",5↹");
    QCOMPARE(w.sgCovTable->Cells(3, 2), QString("-1,5    "));
    QCOMPARE(w.sgCovTable->Cells(2, 3), QString("-1,5    "));

    TypeIntoCell(w.sgCovTable, 2, 2, "4");  // the diagonal has no partner
    // The diagonal mask has one integer digit, so after the '4' only the comma and five blank
    // fraction places remain.
    QCOMPARE(w.sgCovTable->Cells(2, 2), QString("4,     "));
    QCOMPARE(w.sgCovTable->Cells(1, 1), kZero);
    QCOMPARE(w.sgCovTable->Cells(3, 3), kZero);

    // One click turns mirroring off; the partners below keep whatever they held before.
    w.btnDepend->click();
    QVERIFY(!w.btnDepend->Down());
    TypeIntoCell(w.sgCovTable, 1, 3, "7");
    QCOMPARE(w.sgCovTable->Cells(1, 3), QString("7 ,     "));
    QCOMPARE(w.sgCovTable->Cells(3, 1), kZero);
    TypeIntoCell(w.sgCovTable, 3, 2, "2");  // each cell of a pair on its own
    QCOMPARE(w.sgCovTable->Cells(3, 2), QString("2 ,     "));
    // (2,3) still holds the mirrored "-1,5    " from the first step, since (3,2) was edited alone.
    QCOMPARE(w.sgCovTable->Cells(2, 3), QString("-1,5    "));
  }

  // A cell opened by typing is left with an arrow, as in a spreadsheet; one opened by F2 (or
  // turned to editing by F2 or Home) keeps Left and Right for its caret. At the table's edge
  // an arrow still hands the cell back, so what follows replaces it and never mixes with it.
  void ArrowsLeaveACellOpenedByTyping_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("mirror");
    // a and b are the second and third cells of the first row; from b, Right is at the grid's
    // right edge.
    const QPoint a(2, 1);
    const QPoint b(3, 1);
    QTest::newRow("grid right") << "grid" << a << "0,01→0,004↹" << QList{a, b}
                                << QStringList{"0 ,01   ", "0 ,004  "} << true;
    QTest::newRow("grid right unmirrored") << "grid" << a << "0,01→0,004↹" << QList{a, b}
                                           << QStringList{"0 ,01   ", "0 ,004  "} << false;
    QTest::newRow("grid left") << "grid" << b << "0,01←0,004↹" << QList{b, a}
                               << QStringList{"0 ,01   ", "0 ,004  "} << true;
    QTest::newRow("grid down") << "grid" << QPoint(1, 2) << "0,01↓0,004↹"
                               << QList{QPoint(1, 2), QPoint(1, 3)}
                               << QStringList{"0 ,01   ", "0 ,004  "} << true;
    // At the edge Right still hands the cell back, and the second number typed replaces the first,
    // so b ends with "0 ,004  " alone.
    QTest::newRow("grid right edge")
        << "grid" << b << "0,01→0,004↹" << QList{b} << QStringList{"0 ,004  "} << true;
    // F2 opens the zero text " 0,00000" with its caret; Left moves within it and the '5'
    // overwrites the last fraction digit, while b is never entered.
    QTest::newRow("grid F2 caret")
        << "grid" << a << "✎←5↹" << QList{a, b} << QStringList{" 0,00005", kZero} << true;
    QTest::newRow("grid typed then F2")
        << "grid" << a << "0,0✎←←1↹" << QList{a, b} << QStringList{"0 ,0  1 ", kZero} << true;
    // The returns list has a single value column, so Right is always at its edge.
    QTest::newRow("returns right edge")
        << "list" << QPoint(1, 1) << "0,01→0,004↹" << QList{QPoint(1, 1), QPoint(1, 2)}
        << QStringList{"0 ,004  ", kZero} << false;
    QTest::newRow("returns down") << "list" << QPoint(1, 1) << "0,01↓0,004↹"
                                  << QList{QPoint(1, 1), QPoint(1, 2)}
                                  << QStringList{"0 ,01   ", "0 ,004  "} << false;
    QTest::newRow("returns up") << "list" << QPoint(1, 2) << "0,01↑0,004↹"
                                << QList{QPoint(1, 2), QPoint(1, 1)}
                                << QStringList{"0 ,01   ", "0 ,004  "} << false;
    QTest::newRow("returns F2 caret")
        << "list" << QPoint(1, 1) << "✎←5↹" << QList{QPoint(1, 1), QPoint(1, 2)}
        << QStringList{" 0,00005", kZero} << false;
    // Home turns the typed cell to caret editing: Right then passes the '5' and the '7' fills the
    // second integer position, giving "57,     ".
    QTest::newRow("returns home") << "list" << QPoint(1, 1) << "5⇤→7↹"
                                  << QList{QPoint(1, 1), QPoint(1, 2)}
                                  << QStringList{"57,     ", kZero} << false;
  }

  void ArrowsLeaveACellOpenedByTyping() {
    QFETCH(QString, table);
    QFETCH(QPoint, start);
    QFETCH(QString, keys);
    QFETCH(QList<QPoint>, cells);
    QFETCH(QStringList, texts);
    QFETCH(bool, mirror);
    TfrmMain& w = *window;
    TStringGrid* grid = table == "grid" ? static_cast<TStringGrid*>(w.sgCovTable) : w.veEffect;
    // A click toggles mirroring, so it is clicked only when the state differs from the row's
    // wanted one.
    if (w.btnDepend->Down() != mirror) w.btnDepend->click();
    grid->setFocus();
    grid->SetCurrentCell(start.x(), start.y());
    TypeKeys(nullptr, keys);
    for (qsizetype k = 0; k < cells.size(); ++k) {
      const QPoint cell = cells[k];
      QCOMPARE(grid->Cells(cell.x(), cell.y()), texts[k]);
      // List cells and diagonal cells have no partner to check.
      if (grid != w.sgCovTable || cell.x() == cell.y()) continue;
      // A mirrored partner holds the same text; unmirrored it stays at the zero text.
      QCOMPARE(grid->Cells(cell.y(), cell.x()), mirror ? texts[k] : kZero);
    }
  }

  void GrowingWritesNewRowsAndColumns() {
    TfrmMain& w = *window;
    w.sgCovTable->SetCells(2, 3, "-1,5");
    w.veWeigth->SetCells(1, 2, "0,25");
    w.veEffect->SetCells(1, 3, "12,5");
    // Each table grows in one step, its new cells already holding the zero text.
    QList<int> insertions;
    for (TStringGrid* grid :
         {static_cast<TStringGrid*>(w.sgCovTable), static_cast<TStringGrid*>(w.veEffect),
          static_cast<TStringGrid*>(w.veWeigth)}) {
      QAbstractItemModel* model = ModelOf(grid);
      for (auto inserted :
           {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::columnsInserted})
        connect(model, inserted,
                [&](const QModelIndex&, int first, int last) { insertions << first << last; });
      connect(model, &QAbstractItemModel::dataChanged, [&] { insertions << -1; });
    }
    // From 3 to 5 securities: model indices 3 and 4 are securities 4 and 5.
    w.sePn->SetValue(5);
    // Four insertions of model indices 3..4 in connection order: grid rows, grid columns, returns
    // rows, weights rows; no -1, so no cell write followed them.
    QCOMPARE(insertions, (QList<int>{3, 4, 3, 4, 3, 4, 3, 4}));
    QCOMPARE(w.sgCovTable->RowCount(), 6);
    QCOMPARE(w.sgCovTable->ColCount(), 6);
    for (int k = 4; k <= 5; ++k) {
      for (int r = 1; r <= 5; ++r) {
        QCOMPARE(w.sgCovTable->Cells(k, r), kZero);
        QCOMPARE(w.sgCovTable->Cells(r, k), kZero);
      }
      // New rows and columns get their number in the header cells.
      QCOMPARE(w.sgCovTable->Cells(0, k), QString::number(k));
      QCOMPARE(w.sgCovTable->Cells(k, 0), QString::number(k));
      for (TValueListEditor* list : {w.veWeigth, w.veEffect}) {
        QCOMPARE(list->Cells(0, k), QString::number(k));
        QCOMPARE(list->Cells(1, k), kZero);
      }
    }
    // Cells set before the growth keep their text as set, not refitted to the mask.
    QCOMPARE(w.sgCovTable->Cells(2, 3), QString("-1,5"));
    QCOMPARE(w.sgCovTable->Cells(1, 1), kZero);
    QCOMPARE(w.veWeigth->Cells(1, 2), QString("0,25"));
    QCOMPARE(w.veEffect->Cells(1, 3), QString("12,5"));
    QCOMPARE(w.veEffect->RowCount(), 6);
    QCOMPARE(w.veWeigth->RowCount(), 6);
    QVERIFY(w.sePn->isEnabled());
    // The count editor keeps focus and stays enabled after the tables resize.
    QVERIFY(w.sePn->hasFocus());
  }

  void ShrinkingRemovesTheLastRowsAtOnce() {
    TfrmMain& w = *window;
    w.sePn->SetValue(5);
    w.sgCovTable->SetCells(4, 4, "9,1");
    w.sgCovTable->SetCells(2, 5, "8,1");
    w.sgCovTable->SetCells(3, 3, "7,1");
    QStringList deletions;
    // Only the two lists are watched; first + 1 turns a model index into a security number.
    for (auto [name, list] : {std::pair{"W", w.veWeigth}, std::pair{"E", w.veEffect}}) {
      connect(ModelOf(list), &QAbstractItemModel::rowsRemoved,
              [&deletions, name = QString(name)](const QModelIndex&, int first, int last) {
                deletions << name + QString::number(first + 1) + "-" + QString::number(last + 1);
              });
    }
    w.sePn->SetValue(3);
    // Each list loses securities 4 and 5 in one removal, the weights list before the returns list.
    QCOMPARE(deletions, (QStringList{"W4-5", "E4-5"}));
    QCOMPARE(w.sgCovTable->RowCount(), 4);
    QCOMPARE(w.sgCovTable->ColCount(), 4);
    QCOMPARE(w.sgCovTable->Cells(3, 3), QString("7,1"));
    QCOMPARE(w.veEffect->RowCount(), 4);
    QCOMPARE(w.veWeigth->Cells(0, 3), QString("3"));

    // Growing back writes the zero text into rows and columns made anew, so (4,4) and (2,5) are
    // lost while (3,3) stayed inside the table.
    w.sePn->SetValue(5);  // what was typed before the shrink is gone
    QCOMPARE(w.sgCovTable->Cells(4, 4), kZero);
    QCOMPARE(w.sgCovTable->Cells(2, 5), kZero);
    QCOMPARE(w.sgCovTable->Cells(3, 3), QString("7,1"));
  }

  void UnchangedCountWritesNothing() {
    TfrmMain& w = *window;
    int writes = 0;
    for (TStringGrid* grid :
         {static_cast<TStringGrid*>(w.sgCovTable), static_cast<TStringGrid*>(w.veEffect),
          static_cast<TStringGrid*>(w.veWeigth)}) {
      QAbstractItemModel* model = ModelOf(grid);
      connect(model, &QAbstractItemModel::dataChanged, [&] { ++writes; });
      connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++writes; });
      connect(model, &QAbstractItemModel::headerDataChanged, [&] { ++writes; });
    }
    // Focus is moved away first; the handler still gives focus back to the count editor although
    // the count is unchanged.
    w.edEE->setFocus();
    // Called with the count still at 3: no cell, header or row change may be written.
    w.sePnChange();
    QCOMPARE(writes, 0);
    QVERIFY(w.sePn->isEnabled());
    QVERIFY(w.sePn->hasFocus());
  }

  // The minimum risk goes with the weights it belongs to and reads as before any run.
  void ClearResetsValuesAndResult() {
    TfrmMain& w = *window;
    w.sePn->SetValue(4);
    w.sgCovTable->SetCells(4, 2, "1,2");
    w.sgCovTable->SetCells(1, 1, "3,4");
    w.veEffect->SetCells(1, 4, "5,6");
    // A text that is not a number in the weights list is reset like any other.
    w.veWeigth->SetCells(1, 1, "Исключить");
    w.edEE->setText("0,1");
    // The displayed minimum risk reads "0" after Clear, whatever it showed before.
    w.stMinRisk->setText("0,5");
    // Mirroring is turned off before Clear, and Clear leaves it off.
    w.btnDepend->click();
    w.btnClear->click();
    for (int r = 1; r <= 4; ++r) {
      for (int c = 1; c <= 4; ++c) QCOMPARE(w.sgCovTable->Cells(c, r), kZero);
      QCOMPARE(w.veEffect->Cells(1, r), kZero);
      QCOMPARE(w.veWeigth->Cells(1, r), kZero);
      QCOMPARE(w.veEffect->Cells(0, r), QString::number(r));
      QCOMPARE(w.sgCovTable->Cells(0, r), QString::number(r));
    }
    // The corner header cell keeps its caption.
    QCOMPARE(w.sgCovTable->Cells(0, 0), QString("Бумаги"));
    QCOMPARE(w.edEE->text(), kZero);
    QCOMPARE(w.stMinRisk->text(), QString("0"));
    QVERIFY(!w.btnDepend->Down());
  }

  void NormalizingRepairsBlanks() {
    TfrmMain& w = *window;
    TypeIntoCell(w.veEffect, 1, 1, "5,5");  // 5, a blank, the separator, 5, four blanks
    w.veEffect->SetCells(1, 2, " 5,50000");
    w.sgCovTable->SetCells(1, 2, "- ,25000");
    w.sgCovTable->SetCells(2, 1, " 0,25000");
    // Blanks only, around the separator: normalising leaves just the ",".
    w.sgCovTable->SetCells(3, 1, "  ,     ");
    w.sgCovTable->SetCells(1, 3, "1 ,5    ");
    w.edEE->setText(QString());  // the run stops at the target return, after normalising
    w.btnGo->click();
    // The single message is the one for the empty target return; the cells were normalised before
    // it.
    QCOMPARE(reporter.messages.size(), std::size_t{1});
    // Normalising drops blanks without shifting digits: "5 ,5    " becomes "5,5".
    QCOMPARE(w.veEffect->Cells(1, 1), QString("5,5"));
    QCOMPARE(w.veEffect->Cells(1, 2), QString("5,50000"));
    // An untouched cell keeps the zero text.
    QCOMPARE(w.veEffect->Cells(1, 3), kZero);
    QCOMPARE(w.sgCovTable->Cells(1, 2), QString("-,25000"));
    QCOMPARE(w.sgCovTable->Cells(2, 1), QString("0,25000"));
    QCOMPARE(w.sgCovTable->Cells(3, 1), QString(","));
    QCOMPARE(w.sgCovTable->Cells(1, 3), QString("1,5"));
    QCOMPARE(w.veWeigth->Cells(1, 1), kZero);
  }

  // A typed return keeps its value: a blank the mask leaves is dropped, never read as a 0
  // that would shift the digits typed before it.
  void TypedReturnKeepsItsValue_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<double>("value");
    QTest::newRow("one digit") << "7"
                               << "7," << 7.0;
    QTest::newRow("digit and fraction") << "5,5"
                                        << "5,5" << 5.5;
    QTest::newRow("two digits") << "12,25"
                                << "12,25" << 12.25;
    // " 5,00000" drops its leading blank: still 5, not 50.
    QTest::newRow("second digit only") << "⇤→5"
                                       << "5,00000" << 5.0;
    // With no integer digits the text is ",5", read as 0.5.
    QTest::newRow("fraction only") << ",5"
                                   << ",5" << 0.5;
    QTest::newRow("untouched") << ""
                               << "0,00000" << 0.0;
  }

  void TypedReturnKeepsItsValue() {
    QFETCH(QString, keys);
    QFETCH(QString, normalized);
    QFETCH(double, value);
    TfrmMain& w = *window;
    TypeIntoCell(w.veEffect, 1, 2, keys);
    w.edEE->setText(QString());  // the run stops at the target return, after normalising
    w.btnGo->click();
    QCOMPARE(w.veEffect->Cells(1, 2), normalized);
    QCOMPARE(static_cast<double>(StrToFloat(normalized.toStdString())), value);
  }

  // The run starts from the text shown in an open cell editor, and afterwards the cell shows
  // that text as it was read, not the editor's refitting of it.
  void OpenEditorIsHandedBackBeforeTheRun_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("returns") << "list" << 1 << 2 << "0,16"
                             << "0,16";
    QTest::newRow("covariance") << "grid" << 2 << 1 << "0,015"
                                << "0,015";
  }

  void OpenEditorIsHandedBackBeforeTheRun() {
    QFETCH(QString, table);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, keys);
    QFETCH(QString, normalized);
    TfrmMain& w = *window;
    TStringGrid* grid = table == "grid" ? static_cast<TStringGrid*>(w.sgCovTable) : w.veEffect;
    // Non-zero variances on the diagonal and a target of 0.1 give the run something to solve.
    for (int r = 1; r <= 3; ++r) w.sgCovTable->SetCells(r, r, QStringLiteral("0,04"));
    w.edEE->setText(QStringLiteral("0,1"));
    grid->setFocus();
    grid->SetCurrentCell(col, row);
    TypeKeys(nullptr, keys);
    QVERIFY(grid->EditorMode());
    QTest::mouseClick(w.btnGo, Qt::LeftButton);  // takes no focus: the editor stays open
    // The run is over once the window has released its calculator and enabled the button again.
    QTRY_VERIFY(w.Calculator() == nullptr && w.btnGo->isEnabled());
    // The cell shows the text as the run read it, "0,16", not the mask's refitted form with
    // blanks.
    QCOMPARE(grid->Cells(col, row), normalized);
    grid->setFocus();
    // Leaving the cell afterwards writes nothing new into it.
    TypeKeys(nullptr, QStringLiteral("↹"));
    QCOMPARE(grid->Cells(col, row), normalized);
  }

  // A click that arrives while the tables change size is handled once they have all changed:
  // a run never sees a grid and lists of different sizes.
  void ClickDuringAResizeSeesWholeTables() {
    // The default window is replaced by one whose calculator factory records the row counts it is
    // handed.
    DestroyMainWindow(window);
    QList<QList<int>> seen;
    window = ShowMainWindow(
        {&reporter, [&seen](ICellTable* cov, ICellTable* returns, ICellTable* weights,
                            Extended target, IMessageReporter* boxes) {
           // Called once per run, with the three tables as they are when the run starts.
           seen.append({cov->RowCount(), returns->RowCount(), weights->RowCount()});
           return new TPackageCalculator(cov, returns, weights, target, boxes);
         }});
    QVERIFY(window);
    TfrmMain& w = *window;
    // The queued click runs only when events are processed, which may happen while SetValue(100)
    // is still resizing the tables.
    QTimer::singleShot(0, w.btnGo, [&w] { QTest::mouseClick(w.btnGo, Qt::LeftButton); });
    w.sePn->SetValue(100);
    QTRY_COMPARE(seen.size(), 1);
    QTRY_VERIFY(w.Calculator() == nullptr && w.btnGo->isEnabled());
    // 101 rows in each table: 100 securities plus the header row.
    QCOMPARE(seen.front(), (QList<int>{101, 101, 101}));
  }

  // Entering a cell and leaving it never changes its text. A text that the cell's mask does
  // not hold (opened or pasted, never typed) is edited as it stands, without the mask.
  void EnteringAndLeavingKeepsTheText_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // masked marks a text the cell's mask holds, opened in its masked form; any other text must
    // open in the editor unchanged.
    QTest::addColumn<bool>("masked");
    QTest::newRow("grid long fraction") << "grid" << 2 << 1 << "0,0123456" << false;
    QTest::newRow("grid exponent") << "grid" << 3 << 1 << "1,5E-3" << false;
    // A variance has no sign slot, so a negative one is edited without the mask.
    QTest::newRow("grid negative variance") << "grid" << 2 << 2 << "-0,04" << false;
    // "-0,01" fits the off-diagonal mask "#0,00000": sign slot, one digit, five fraction places.
    QTest::newRow("grid negative covariance") << "grid" << 1 << 3 << "-0,01" << true;
    QTest::newRow("grid short fraction") << "grid" << 3 << 2 << "0,5" << true;
    // Seven fraction digits are more than the mask's five.
    QTest::newRow("returns long fraction") << "list" << 1 << 1 << "0,0123456" << false;
    QTest::newRow("returns exponent") << "list" << 1 << 2 << "1,5E-3" << false;
    QTest::newRow("returns negative") << "list" << 1 << 3 << "-0,05" << false;
    QTest::newRow("returns short fraction") << "list" << 1 << 2 << "0,5" << true;
  }

  void EnteringAndLeavingKeepsTheText() {
    QFETCH(QString, table);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(bool, masked);
    TfrmMain& w = *window;
    TStringGrid* grid = table == "grid" ? static_cast<TStringGrid*>(w.sgCovTable) : w.veEffect;
    grid->SetCells(col, row, text);
    grid->setFocus();
    grid->SetCurrentCell(col, row);
    grid->SetEditorMode(true);  // the list's editor is open already
    QVERIFY(grid->EditorMode());
    if (!masked) QCOMPARE(EditorText(grid), text);
    TypeKeys(nullptr, QStringLiteral("↹"));
    // Tab really moved off the cell, so the text was handed back, not left in the editor.
    QVERIFY(grid->Col() != col || grid->Row() != row);
    QCOMPARE(grid->Cells(col, row), text);
    // Back again and out with Shift+Tab: still the same text.
    grid->SetCurrentCell(col, row);
    grid->SetEditorMode(true);
    // Shift+Tab leaves in the other direction with the same result.
    TypeKeys(nullptr, QStringLiteral("⇞"));
    QCOMPARE(grid->Cells(col, row), text);
  }

  // A text the mask does not hold is typed into as plain text; what is typed is kept as typed.
  void TextTheMaskDoesNotHoldIsEditedPlainly() {
    TfrmMain& w = *window;
    w.veEffect->SetCells(1, 2, QStringLiteral("0,0123456"));
    w.veEffect->setFocus();
    w.veEffect->SetCurrentCell(1, 2);
    // The caret goes to the end of the unmasked text and the '7' is added there, giving eight
    // fraction digits that are kept as typed.
    TypeKeys(nullptr, QStringLiteral("⇥7↹"));
    QCOMPARE(w.veEffect->Cells(1, 2), QStringLiteral("0,01234567"));
  }

  void PointSeparatorAtCreation() {
    DestroyMainWindow(window);
    // Under the C locale the window is made with a point separator.
    Open("C");
    TfrmMain& w = *window;
    QCOMPARE(w.ZeroText(), QString("0.00000"));
    QCOMPARE(w.sgCovTable->Cells(1, 2), QString("0.00000"));
    QCOMPARE(w.edEE->text(), QString("0.00000"));
    QString mask;
    mask = w.sgCovTableGetEditMask(1, 2);
    // An edit mask in the Delphi form: '!' right-aligns, ";1" keeps the literals in the text and
    // '_' marks a blank; off-diagonal cells add a '#' sign slot.
    QCOMPARE(mask, QString("!#0.00000;1;_"));
    mask = w.sgCovTableGetEditMask(2, 2);
    QCOMPARE(mask, QString("!0.00000;1;_"));
    mask = w.veEffectGetEditMask(0, 0);
    QCOMPARE(mask, QString("!00.00000;1;_"));
    // The comma is not the separator here and is refused; the point jumps to the separator,
    // leaving the second integer position blank.
    TypeIntoCell(w.sgCovTable, 1, 2, "1,.5");
    QCOMPARE(w.sgCovTable->Cells(1, 2), QString("1 .5    "));
    // Mirroring is still on in a new window, so the partner gets the same text.
    QCOMPARE(w.sgCovTable->Cells(2, 1), QString("1 .5    "));
    // The separator was read once: a later locale does not change the masks.
    TLocaleOverride::Set("LC_ALL", "ru_RU.UTF-8");
    mask = w.sgCovTableGetEditMask(1, 2);
    QCOMPARE(mask, QString("!#0.00000;1;_"));
  }
};

KELVORA_WINDOW_TEST_MAIN(InputTablesTest)
#include "InputTablesTest.moc"
