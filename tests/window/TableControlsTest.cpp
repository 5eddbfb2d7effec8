// The table controls on their own: the masked cell editor, the string grid and the list.

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "CutText.h"
#include "qtplatform/MaskEdit.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/KeyScript.h"

namespace kelvora {
namespace {

using testing::CellTextIsCut;
using testing::CellTextIsElided;
using testing::CellToolTip;
using testing::GridView;
using testing::TitleToolTip;

// Judged by the typing rows below: the first place takes a digit, a sign or a blank, then one more
// digit, the separator and five fractional digits. Unfilled places show as '_'.
const QString kOffDiagonal = QStringLiteral("!#0,00000;1;_");
// For the diagonal: one digit with no sign place, the separator and five fractional digits. A sign
// is refused.
const QString kDiagonal = QStringLiteral("!0,00000;1;_");
// For the returns: two digit places with no sign, the separator and five fractional digits.
const QString kReturns = QStringLiteral("!00,00000;1;_");

// storedWhenRaised is the cell's text at the moment editTextSet fires. Comparing it with value
// shows whether the cell was written before the signal went out.
struct EditRecord {
  int col;
  int row;
  QString value;
  QString storedWhenRaised;
};

// A grid of 4 x 4 with editing, recording the mask requests and the edit-text events.
struct RecordingGrid {
  // Enables editing and Tab moves, then fills the nine value cells 1..3 with the zero text; row 0
  // and column 0 stay empty. A diagonal cell gets the unsigned mask and every other cell the
  // signed one.
  explicit RecordingGrid(TStringGrid& g) : grid(g) {
    grid.SetOptions(grid.Options() | goEditing | goTabs);
    grid.SetColCount(4);
    grid.SetRowCount(4);
    for (int c = 1; c < grid.ColCount(); ++c)
      for (int r = 1; r < grid.RowCount(); ++r) grid.SetCells(c, r, QStringLiteral("0,00000"));
    // Each request is recorded, which lets tests check when the grid asks for a mask. Plain writes
    // ask for none; opening an editor asks for the cell's mask.
    grid.SetEditMasks([this](int col, int row) {
      maskRequests.push_back({col, row});
      return col == row ? kDiagonal : kOffDiagonal;
    });
    // Cells is read inside the handler, so the record captures what the grid had already stored
    // when it raised the signal.
    QObject::connect(&grid, &TStringGrid::editTextSet,
                     [this](int col, int row, const QString& value) {
                       edits.push_back({col, row, value, grid.Cells(col, row)});
                     });
  }
  TStringGrid& grid;
  std::vector<std::pair<int, int>> maskRequests;
  std::vector<EditRecord> edits;
};

// Opens nothing: it returns the grid's current in-place editor as a QLineEdit, or null if there is
// no editor or it is of another type.
QLineEdit* OpenEditor(TStringGrid& grid) {
  return qobject_cast<QLineEdit*>(grid.InplaceEditor());
}

}  // namespace

class TableControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void maskEditTyping_data();
  void maskEditTyping();
  void maskEditFitsTextRightAligned_data();
  void maskEditFitsTextRightAligned();
  void maskEditReportsEveryChange();
  void maskEditLeavesEscAndShortcutsToItsContainer();

  void gridKeepsTextsWhenResizedAndWritesQuietly();
  void gridTypingOpensEditorWithTheCharacter();
  void gridOpensEditorWithoutTypingOnF2EnterAndClick();
  void gridArrowsFollowHowTheEditorOpened_data();
  void gridArrowsFollowHowTheEditorOpened();
  void gridTabCyclesThroughValueCells();
  void gridWriteToEditedCellReloadsEditor();
  void gridClosesEditorWhenEditingIsSwitchedOff();

  void listInsertsDeletesAndFillsBlankRow();
  void listAlwaysShowsEditorAndFillsWidth();
  void listValueColumnGrowsToItsWidestText();
  void cutTextShowsItselfAsTooltip();

 private:
  void ShowFocused(QWidget& widget);
};

// Keys typed with a null target go to the focused widget, so the window must be active and focus
// set before any typing. A failed check here returns only from this helper.
void TableControlsTest::ShowFocused(QWidget& widget) {
  widget.show();
  widget.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(widget.window()));
  widget.setFocus();
  // Delivers the pending focus events before the test starts typing.
  QCoreApplication::processEvents();
}

void TableControlsTest::maskEditTyping_data() {
  QTest::addColumn<QString>("mask");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("handedBack");

  // Every entry starts from the zero text, all of it selected.
  QTest::newRow("off-diagonal opens") << kOffDiagonal << ""
                                      << "_0,00000"
                                      << " 0,00000";
  // The diagonal mask has no sign place, so its zero text has no leading blank.
  QTest::newRow("diagonal opens") << kDiagonal << ""
                                  << "0,00000"
                                  << "0,00000";
  QTest::newRow("returns open") << kReturns << ""
                                << "_0,00000"
                                << " 0,00000";
  // The sign fills the sign place and the separator jumps over the empty integer digit. Because
  // the selected zero text is replaced, every place left untyped is blank.
  QTest::newRow("sign then fraction") << kOffDiagonal << "-,25"
                                      << "-_,25___"
                                      << "- ,25   ";
  QTest::newRow("plus sign") << kOffDiagonal << "+5"
                             << "+5,_____"
                             << "+5,     ";
  QTest::newRow("two integer digits") << kOffDiagonal << "12,34567"
                                      << "12,34567"
                                      << "12,34567";
  // After a digit in the first place the caret sits on the integer digit, where a sign is refused.
  QTest::newRow("sign refused on digit") << kOffDiagonal << "1-"
                                         << "1_,_____"
                                         << "1 ,     ";
  // A typed space fills the sign place as a blank.
  QTest::newRow("blank into sign") << kOffDiagonal << " 7"
                                   << "_7,_____"
                                   << " 7,     ";
  QTest::newRow("letter refused") << kOffDiagonal << "a"
                                  << "_0,00000"
                                  << " 0,00000";
  QTest::newRow("diagonal digit") << kDiagonal << "7,5"
                                  << "7,5____"
                                  << "7,5    ";
  QTest::newRow("diagonal sign refused") << kDiagonal << "-"
                                         << "0,00000"
                                         << "0,00000";
  QTest::newRow("returns first digits") << kReturns << "5,5"
                                        << "5_,5____"
                                        << "5 ,5    ";
  QTest::newRow("returns sign refused") << kReturns << "-9"
                                        << "9_,_____"
                                        << "9 ,     ";
  // Digits past the last place are dropped rather than shifting the text.
  QTest::newRow("returns overflow refused") << kReturns << "1234567890"
                                            << "12,34567"
                                            << "12,34567";
  QTest::newRow("separator first") << kReturns << ",25"
                                   << "__,25___"
                                   << "  ,25   ";
  // With ',' as the separator a '.' is refused, so "1.5" fills both integer digits with 1 and 5.
  QTest::newRow("wrong separator refused") << kReturns << "1.5"
                                           << "15,_____"
                                           << "15,     ";
  // Typing over the integer digit writes 5 there and carries 7 past the separator into the first
  // fractional place. The places are overwritten, not inserted, so the rest keeps its zeros.
  QTest::newRow("overwrite passes separator") << kOffDiagonal << "⇤→57"
                                              << "_5,70000"
                                              << " 5,70000";
  // Six backspaces from the end empty all seven digit places. The separator stays and is not
  // counted as a place.
  QTest::newRow("backspace empties back") << kOffDiagonal << "⇥⌫⌫⌫⌫⌫⌫"
                                          << "__,_____"
                                          << "  ,     ";
  QTest::newRow("backspace then type") << kDiagonal << "⇥⌫8"
                                       << "0,00008"
                                       << "0,00008";
  QTest::newRow("delete empties at caret") << kOffDiagonal << "⇤→⌦"
                                           << "__,00000"
                                           << "  ,00000";
  // Delete on the separator leaves it in place and empties the place after it.
  QTest::newRow("delete on separator") << kDiagonal << "⇤→⌦"
                                       << "0,_0000"
                                       << "0, 0000";
  QTest::newRow("point separator") << "!#0.00000;1;_"
                                   << "1.5"
                                   << "1_.5____"
                                   << "1 .5    ";
}

void TableControlsTest::maskEditTyping() {
  QFETCH(QString, mask);
  QFETCH(QString, keys);
  QFETCH(QString, shown);
  QFETCH(QString, handedBack);
  TMaskEdit edit;
  edit.SetEditMask(mask);
  // Only a mask with a '.' gets the point zero text. Every other row uses the comma form.
  const QString zero = mask.contains(QLatin1Char('.')) ? "0.00000" : "0,00000";
  edit.SetMaskedText(zero);
  // SetMaskedText selects the whole text, so the first typed key replaces all of it. Every typing
  // row depends on this.
  QCOMPARE(edit.selectedText(), edit.text());
  testing::TypeKeys(&edit, keys);
  QCOMPARE(edit.text(), shown);
  // MaskedText hands blanks back as spaces, where text() shows them as '_'.
  QCOMPARE(edit.MaskedText(), handedBack);
}

void TableControlsTest::maskEditFitsTextRightAligned_data() {
  QTest::addColumn<QString>("mask");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("handedBack");
  QTest::newRow("full width") << kOffDiagonal << "-1,50000"
                              << "-1,50000"
                              << "-1,50000";
  QTest::newRow("blanks kept") << kReturns << "5 ,5    "
                               << "5_,5____"
                               << "5 ,5    ";
  // A normalised sign that has no integer digit keeps the sign place, and the empty digit becomes
  // a blank.
  QTest::newRow("normalised sign keeps its place") << kOffDiagonal << "-,25000"
                                                   << "-_,25000"
                                                   << "- ,25000";
  // Each part is aligned to the right of its own field: "1" ends at the separator and "2" lands in
  // the last fractional place.
  QTest::newRow("short parts from the right") << kOffDiagonal << "1,2"
                                              << "_1,____2"
                                              << " 1,    2";
  // A text with no separator is taken as the integer part alone, and its fraction is left blank.
  QTest::newRow("no separator") << kDiagonal << "5"
                                << "5,_____"
                                << "5,     ";
  // An empty text blanks every place, leaving only the separator.
  QTest::newRow("empty") << kReturns << ""
                         << "__,_____"
                         << "  ,     ";
}

void TableControlsTest::maskEditFitsTextRightAligned() {
  QFETCH(QString, mask);
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QFETCH(QString, handedBack);
  TMaskEdit edit;
  edit.SetEditMask(mask);
  edit.SetMaskedText(text);
  QCOMPARE(edit.text(), shown);
  QCOMPARE(edit.MaskedText(), handedBack);
}

// The handler is connected before SetMaskedText, yet the first report is "4 ,     ". So setting
// the text programmatically reports nothing, and the refused 'x' reports nothing either.
void TableControlsTest::maskEditReportsEveryChange() {
  TMaskEdit edit;
  edit.SetEditMask(kReturns);
  QStringList reported;
  connect(&edit, &TMaskEdit::MaskedTextChanged, [&](const QString& t) { reported << t; });
  edit.SetMaskedText("0,00000");
  testing::TypeKeys(&edit, "4x⌫");
  // Exactly two reports: the '4' that replaced the selection, then the backspace that emptied it.
  QCOMPARE(reported, (QStringList{"4 ,     ", "  ,     "}));
}

// The parent's filter sees a key press only when the edit ignored it and it propagated up. A count
// of 2 means the edit left both Escape and Ctrl+V to its container.
void TableControlsTest::maskEditLeavesEscAndShortcutsToItsContainer() {
  QWidget parent;
  auto* edit = new TMaskEdit(&parent);
  edit->SetEditMask(kReturns);
  edit->SetMaskedText("0,00000");
  int seenByParent = 0;
  struct Counter : QObject {
    int& count;
    explicit Counter(int& c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_V) ++count;
      }
      // Returning false lets each event go on as usual, so the filter only counts.
      return false;
    }
  } counter(seenByParent);
  parent.installEventFilter(&counter);
  QTest::keyClick(edit, Qt::Key_Escape);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(seenByParent, 2);
  // The text is unchanged, so Ctrl+V pasted nothing into the edit either.
  QCOMPARE(edit->text(), QString("_0,00000"));
}

// Resizing keeps the texts of cells that survive, and cells that were cut off come back empty.
// Writes through SetCells and SetCell raise no editTextSet and ask for no mask.
void TableControlsTest::gridKeepsTextsWhenResizedAndWritesQuietly() {
  TStringGrid grid;
  RecordingGrid rec(grid);
  grid.SetRowCount(4);
  grid.SetColCount(4);
  grid.SetCells(0, 0, "Бумаги");
  grid.SetCells(2, 3, "x23");
  grid.SetCells(3, 0, "3");
  // Shrinking to 3 x 3 drops column 3 and row 3, and with them the texts at (3,0) and (2,3).
  grid.SetRowCount(3);
  grid.SetColCount(3);
  QCOMPARE(grid.RowCount(), 3);
  QCOMPARE(grid.Cells(3, 0), QString());
  grid.SetRowCount(4);
  grid.SetColCount(4);
  QCOMPARE(grid.Cells(2, 3), QString());  // removed cells come back empty
  grid.SetCells(2, 2, "x22");
  grid.SetRowCount(6);
  grid.SetColCount(6);
  QCOMPARE(grid.Cells(2, 2), QString("x22"));
  QCOMPARE(grid.Cells(0, 0), QString("Бумаги"));
  // SetCell and Cell take and return std::string. The Cyrillic text round-trips unchanged.
  grid.SetCell(5, 5, "п5");
  QCOMPARE(grid.Cell(5, 5), std::string("п5"));
  QVERIFY(rec.edits.empty());
  QVERIFY(rec.maskRequests.empty());
}

// With no editor open, the first typed character opens the editor and is entered as typed. Each
// character raises one edit, so "-1" gives two.
void TableControlsTest::gridTypingOpensEditorWithTheCharacter() {
  TStringGrid grid;
  RecordingGrid rec(grid);
  grid.SetCurrentCell(2, 3);
  ShowFocused(grid);
  QVERIFY(!grid.EditorMode());
  testing::TypeKeys(nullptr, "-1");
  QVERIFY(grid.EditorMode());
  QCOMPARE(rec.maskRequests, (std::vector<std::pair<int, int>>{{2, 3}}));
  QCOMPARE(OpenEditor(grid)->text(), QString("-1,_____"));
  QCOMPARE(grid.Cells(2, 3), QString("-1,     "));
  QCOMPARE(rec.edits.size(), std::size_t{2});
  QCOMPARE(rec.edits[0].value, QString("- ,     "));
  // Both values match, so the grid stores the text in the cell before it raises editTextSet.
  QCOMPARE(rec.edits[0].storedWhenRaised, QString("- ,     "));
  // Leaving the cell hands the text back once more, to the cell it was typed in.
  testing::TypeKeys(nullptr, "↹");
  // The third edit comes from leaving the cell with Tab and goes to (2,3), the cell the text was
  // typed in, not the new one.
  QCOMPARE(rec.edits.size(), std::size_t{3});
  QCOMPARE(rec.edits[2].col, 2);
  QCOMPARE(rec.edits[2].row, 3);
  QCOMPARE(rec.edits[2].value, QString("-1,     "));
  QCOMPARE(grid.Col(), 3);
  QCOMPARE(grid.Row(), 3);
  // The editor moved on with Tab and asked the new cell's mask.
  QVERIFY(grid.EditorMode());
  QCOMPARE(rec.maskRequests.back(), std::make_pair(3, 3));
  QCOMPARE(OpenEditor(grid)->text(), QString("0,00000"));
}

// F2 opens the editor without raising an edit. Down closes it, moves one row and hands the text
// back once. Return reopens the editor on the new cell.
void TableControlsTest::gridOpensEditorWithoutTypingOnF2EnterAndClick() {
  TStringGrid grid;
  RecordingGrid rec(grid);
  grid.SetCurrentCell(1, 2);
  ShowFocused(grid);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  QVERIFY(grid.EditorMode());
  QCOMPARE(OpenEditor(grid)->text(), QString("_0,00000"));
  QVERIFY(rec.edits.empty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // closes, moves down
  QVERIFY(!grid.EditorMode());
  QCOMPARE(grid.Row(), 3);
  QCOMPARE(rec.edits.size(), std::size_t{1});  // handed back on leaving
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QVERIFY(grid.EditorMode());
  QCOMPARE(rec.maskRequests.back(), std::make_pair(1, 3));
  grid.SetEditorMode(false);
  QVERIFY(!grid.EditorMode());

  auto* view = qobject_cast<QAbstractItemView*>(grid.focusProxy());
  QVERIFY(view);
  // Model index (0,1) is the value cell at column 2, row 1, as the checks below show.
  const QRect other = view->visualRect(view->model()->index(0, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other.center());
  QVERIFY(!grid.EditorMode());  // a click on another cell only moves there
  QCOMPARE(grid.Col(), 2);
  QCOMPARE(grid.Row(), 1);
  // A second click on what is now the current cell opens the editor.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other.center());
  QVERIFY(grid.EditorMode());
}

// Opened by typing, the editor hands Right to the grid, which moves on; opened on purpose, it
// keeps Right for its caret. A click in the text turns typing into editing.
void TableControlsTest::gridArrowsFollowHowTheEditorOpened_data() {
  QTest::addColumn<QString>("opener");
  QTest::addColumn<bool>("moves");
  QTest::newRow("typed") << "typed" << true;
  QTest::newRow("F2") << "F2" << false;
  QTest::newRow("Enter") << "Enter" << false;
  QTest::newRow("double click") << "double click" << false;
  QTest::newRow("click on the current cell") << "click" << false;
  QTest::newRow("typed, then a click in the text") << "typed click" << false;
}

// The point to click is taken from the current cell (1,2) before anything opens, so each click
// lands on that cell.
void TableControlsTest::gridArrowsFollowHowTheEditorOpened() {
  QFETCH(QString, opener);
  QFETCH(bool, moves);
  TStringGrid grid;
  RecordingGrid rec(grid);
  grid.SetCurrentCell(1, 2);
  ShowFocused(grid);
  QTableView* view = GridView(&grid);
  const QPoint cell = view->visualRect(view->currentIndex()).center();
  if (opener.startsWith("typed")) testing::TypeKeys(nullptr, "5");
  if (opener == "F2") QTest::keyClick(view, Qt::Key_F2);
  if (opener == "Enter") QTest::keyClick(view, Qt::Key_Return);
  if (opener == "double click") {  // on another cell: its first click only moves there
    // Moving to (1,1) first makes the first click a move onto (1,2), so only the double click can
    // open the editor.
    grid.SetCurrentCell(1, 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(!grid.EditorMode());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
  }
  if (opener == "click") QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
  QVERIFY(grid.EditorMode());
  // A click inside the editor's text turns a typed editor into one that keeps Right for its caret.
  if (opener == "typed click") QTest::mouseClick(OpenEditor(grid), Qt::LeftButton);
  testing::TypeKeys(nullptr, "→");
  // When the editor hands Right on, the grid moves to column 2 and the editor closes. Otherwise
  // both the cell and the editor stay.
  QCOMPARE(grid.Col(), moves ? 2 : 1);
  QCOMPARE(grid.EditorMode(), !moves);
}

// Tab visits the value cells row by row, skipping row 0 and column 0, and wraps from (3,3) back to
// (1,1). Focus never leaves the grid.
void TableControlsTest::gridTabCyclesThroughValueCells() {
  TStringGrid grid;
  RecordingGrid rec(grid);
  grid.SetCurrentCell(2, 1);
  ShowFocused(grid);
  std::vector<std::pair<int, int>> visited;
  for (int i = 0; i < 10; ++i) {
    testing::TypeKeys(nullptr, "↹");
    visited.emplace_back(grid.Col(), grid.Row());
  }
  const std::vector<std::pair<int, int>> expected{{3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3},
                                                  {2, 3}, {3, 3}, {1, 1}, {2, 1}, {3, 1}};
  QCOMPARE(visited, expected);
  QVERIFY(grid.isAncestorOf(QApplication::focusWidget()));
  grid.SetCurrentCell(1, 1);
  // This key moves backwards from (1,1) and wraps around to (3,3).
  testing::TypeKeys(nullptr, "⇞");
  QCOMPARE(std::make_pair(grid.Col(), grid.Row()), std::make_pair(3, 3));
  // Also from inside an open editor.
  testing::TypeKeys(nullptr, "5↹");
  QCOMPARE(std::make_pair(grid.Col(), grid.Row()), std::make_pair(1, 1));
  QCOMPARE(grid.Cells(3, 3), QString("5,     "));
  QVERIFY(grid.isAncestorOf(QApplication::focusWidget()));
}

// A write to the cell being edited reloads the editor with the new text. Closing the editor then
// hands that text back once, with its blank as a space.
void TableControlsTest::gridWriteToEditedCellReloadsEditor() {
  TStringGrid grid;
  RecordingGrid rec(grid);
  grid.SetCurrentCell(1, 2);
  ShowFocused(grid);
  testing::TypeKeys(nullptr, "7");
  grid.SetCells(1, 2, "0,00000");  // a clear while the editor is open
  QCOMPARE(OpenEditor(grid)->text(), QString("_0,00000"));
  const auto raised = rec.edits.size();
  grid.SetEditorMode(false);
  QCOMPARE(grid.Cells(1, 2), QString(" 0,00000"));
  QCOMPARE(rec.edits.size(), raised + 1);
}

// Switching editing off closes the editor and keeps the typed text. Typing then changes nothing
// until editing is switched back on, when a typed key opens the editor again.
void TableControlsTest::gridClosesEditorWhenEditingIsSwitchedOff() {
  TStringGrid grid;
  RecordingGrid rec(grid);
  grid.SetCurrentCell(2, 2);
  ShowFocused(grid);
  testing::TypeKeys(nullptr, "3");
  grid.SetOptions(grid.Options() & ~TGridOptions(goEditing));
  QVERIFY(!grid.EditorMode());
  QCOMPARE(grid.Cells(2, 2), QString("3,     "));
  testing::TypeKeys(nullptr, "4");
  QVERIFY(!grid.EditorMode());
  QCOMPARE(grid.Cells(2, 2), QString("3,     "));
  grid.SetOptions(grid.Options() | goEditing);
  testing::TypeKeys(nullptr, "4");
  QCOMPARE(grid.Cells(2, 2), QString("4,     "));
}

// A fresh list holds the title row and one blank row. Inserting with true returns the new row's
// index, and the first insert fills the blank row instead of adding one.
void TableControlsTest::listInsertsDeletesAndFillsBlankRow() {
  TValueListEditor list;
  list.SetTitleCaptions("Бумага", "Эффективность");
  QCOMPARE(list.RowCount(), 2);
  QCOMPARE(list.InsertRow("1", "", true), 1);  // takes the blank row
  QCOMPARE(list.InsertRow("2", "b", true), 2);
  QCOMPARE(list.InsertRow("3", "c", true), 3);
  QCOMPARE(list.RowCount(), 4);
  QCOMPARE(list.Cells(0, 0), QString("Бумага"));
  QCOMPARE(list.Cells(1, 0), QString("Эффективность"));
  list.DeleteRow(2);
  QCOMPARE(list.RowCount(), 3);
  QCOMPARE(list.Cells(0, 2), QString("3"));
  QCOMPARE(list.Cells(1, 2), QString("c"));
  list.DeleteRow(2);
  list.DeleteRow(1);
  // Deleting the last data row leaves one blank row rather than just the title. The next insert
  // takes it again and returns 1.
  QCOMPARE(list.RowCount(), 2);  // the blank row stays
  QCOMPARE(list.Cells(0, 1), QString());
  QCOMPARE(list.InsertRow("9", "z", true), 1);
  QCOMPARE(list.RowCount(), 2);
}

// With goAlwaysShowEditor the editor is closed while another widget has focus and opens on row 1
// as soon as the list gets focus. Tab and Return keep it open.
void TableControlsTest::listAlwaysShowsEditorAndFillsWidth() {
  QWidget host;
  auto* other = new QLineEdit(&host);
  auto* list = new TValueListEditor(&host);
  list->setGeometry(0, 30, 145, 200);
  list->SetColWidth(0, 49);
  list->SetOptions(list->Options() | goEditing | goTabs | goAlwaysShowEditor);
  list->SetEditMasks([](int, int) { return QString(kReturns); });
  for (const char* key : {"1", "2"}) list->InsertRow(key, "0,00000", true);
  host.resize(200, 240);
  ShowFocused(host);
  other->setFocus();
  QCoreApplication::processEvents();
  QVERIFY(!list->EditorMode());
  // The value column fills what column 0 leaves: 145 - 49 - 2 = 94.
  QCOMPARE(list->ColWidth(1), 145 - 49 - 2);
  list->setFocus();
  QVERIFY(list->EditorMode());
  QCOMPARE(list->Row(), 1);
  testing::TypeKeys(nullptr, "12");
  testing::TypeKeys(nullptr, "↹");
  QVERIFY(list->EditorMode());
  QCOMPARE(list->Row(), 2);
  QCOMPARE(list->Cells(1, 1), QString("12,     "));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QVERIFY(list->EditorMode());  // still shown
}

// The value column fills the list and grows past it for a text or a title that needs more
// (a scroll bar narrows the list, a weight in exponent form is long): no text is elided, the
// list scrolls to the end of the column, and what is out of sight shows as a tooltip. It never
// gets narrower than the fill, and comes back to it when the long texts go.
void TableControlsTest::listValueColumnGrowsToItsWidestText() {
  QWidget host;
  auto* list = new TValueListEditor(&host);
  list->setGeometry(0, 0, 145, 200);
  list->SetColWidth(0, 49);
  list->SetTitleCaptions(QStringLiteral("Бумага"), QStringLiteral("Удельный вес"));
  host.resize(145, 200);
  ShowFocused(host);
  // Thirty rows bring a vertical scroll bar that narrows the list, and the exponent text in row 7
  // is wider than the fill.
  for (int k = 1; k <= 30; ++k) list->InsertRow(QString::number(k), "0,02833072119", true);
  const QString exponent = QStringLiteral("1,234567891E-5");
  list->SetCells(1, 7, exponent);
  // QTRY waits because the column widens after the write, once pending events have run.
  QTRY_VERIFY(!CellTextIsElided(list, 1, 7));
  for (int r = 1; r <= 30; ++r)
    QVERIFY2(!CellTextIsElided(list, 1, r), qPrintable(QString::number(r)));
  QCOMPARE(list->ColWidth(0), 49);
  QScrollBar* across = GridView(list)->horizontalScrollBar();
  QTRY_VERIFY(across->isVisible());
  QCOMPARE(across->maximum(), list->ColWidth(1) - GridView(list)->viewport()->width());
  // Row 7 runs past the viewport without being elided, so its tooltip carries the whole text.
  QVERIFY(CellTextIsCut(list, 1, 7));
  QCOMPARE(CellToolTip(list, 1, 7), exponent);
  across->setValue(across->maximum());  // the end of the column comes into view
  QVERIFY(GridView(list)->viewport()->rect().contains(
      GridView(list)->visualRect(testing::GridIndex(list, 1, 7)).topRight()));

  const QString title = QStringLiteral("Удельный вес ценной бумаги в портфеле");
  list->SetCells(1, 0, title);
  // A title longer than the cells widens the column to at least its header's size hint.
  QTRY_VERIFY(list->ColWidth(1) >= GridView(list)->horizontalHeader()->sectionSizeHint(0));
  across->setValue(0);
  QCOMPARE(TitleToolTip(list, 1), title);

  list->SetCells(1, 0, QStringLiteral("Вес"));
  // Four rows and short texts remove the vertical scroll bar and every long text, so the column
  // shrinks back to the fill of 94 and the horizontal bar hides.
  list->SetRowCount(4);
  for (int r = 1; r <= 3; ++r) list->SetCells(1, r, QStringLiteral("0,5"));
  QTRY_COMPARE(list->ColWidth(1), 145 - 49 - 2);
  QTRY_VERIFY(!across->isVisible());
}

// A cell whose text does not fit shows its whole text as a tooltip; a cell whose text fits
// shows none.
void TableControlsTest::cutTextShowsItselfAsTooltip() {
  TStringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(2);
  // At 50 pixels per column, "0,5" fits in column 1 and the long text in column 2 does not.
  grid.SetDefaultColWidth(50);
  grid.resize(320, 100);
  const QString longText = QStringLiteral("0,012345678901234");
  grid.SetCells(1, 1, QStringLiteral("0,5"));
  grid.SetCells(2, 1, longText);
  ShowFocused(grid);
  QVERIFY(!CellTextIsCut(&grid, 1, 1));
  QVERIFY(CellTextIsCut(&grid, 2, 1));
  QCOMPARE(CellToolTip(&grid, 1, 1), QString());
  QCOMPARE(CellToolTip(&grid, 2, 1), longText);
  (void)CellToolTip(&grid, 1, 1);  // moving on to a cell that fits hides it
  // Hovering a cell that fits hides the tooltip the long cell had shown.
  QTRY_VERIFY(!QToolTip::isVisible());
  // At 150 pixels the long text fits, so column 2 is no longer cut.
  grid.SetColWidth(2, 150);
  QVERIFY(!CellTextIsCut(&grid, 2, 1));
}

}  // namespace kelvora

QTEST_MAIN(kelvora::TableControlsTest)
#include "TableControlsTest.moc"
