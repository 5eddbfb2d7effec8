// The window as a screen reader finds it: resizing the tables with every cell already read,
// the minimum risk, the mirror toggle and the weights, with Qt's accessibility on.

#include <QTest>

#include "AccessibilityProbe.h"
#include "ExampleInWindow.h"
#include "WindowFixture.h"
#include "qtplatform/Edit.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

QList<TStringGrid*> Tables(const TfrmMain& w) {
  return {w.sgCovTable, w.veEffect, w.veWeigth};
}

// The changes of the tables' contents told to a screen reader (their headers are told too).
int TableChanges(const TfrmMain& w) {
  int changes = 0;
  for (const TStringGrid* table : Tables(w))
    changes += TAccessibilityProbe::Count(QAccessible::TableModelChanged, ViewOf(table));
  return changes;
}

// Runs the three-security example to its result.
void RunExample(TfrmMain& w) {
  EnterExample(w, Sep(example::kTarget));
  w.btnGo->click();
  QTRY_VERIFY(IsIdle(w));
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TQtSynchronizer> synchronizer;
  TRecordingReporter reporter;
  std::unique_ptr<TfrmMain> window;
  std::unique_ptr<TAccessibilityProbe> probe;

 private slots:
  // Serves the workers' calls to the main thread for the runs.
  void initTestCase() { synchronizer = std::make_unique<TQtSynchronizer>(); }
  void cleanupTestCase() { synchronizer.reset(); }

  void init() {
    reporter.messages.clear();
    probe = std::make_unique<TAccessibilityProbe>();
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
  }

  void cleanup() {
    DestroyMainWindow(window);
    probe.reset();
  }

  // Each table is one change for its rows and one for its columns however many go or come
  // (row by row, each change is announced and the cache of cells gone through again). What
  // a screen reader reads afterwards is the tables' new content. How long it takes with every
  // cell read is measured by bench_tables.
  void ResizeIsOneChangeATable() {
    TfrmMain& w = *window;
    w.sePn->SetValue(100);
    for (const TStringGrid* table : Tables(w)) ReadAllCells(table);
    TAccessibilityProbe::Clear();
    w.sePn->SetValue(2);
    QCOMPARE(TableChanges(w), 4);  // the grid's rows and columns, each list's rows
    QCOMPARE(AccessibleTable(w.sgCovTable)->rowCount(), 2);
    QCOMPARE(AccessibleTable(w.veWeigth)->rowCount(), 2);

    for (const TStringGrid* table : Tables(w)) ReadAllCells(table);
    TAccessibilityProbe::Clear();
    w.sePn->SetValue(100);
    QCOMPARE(TableChanges(w), 4);
    QCOMPARE(AccessibleTable(w.sgCovTable)->columnCount(), 100);
    QCOMPARE(AccessibleCellText(w.sgCovTable, 100, 100), w.ZeroText());
    QCOMPARE(AccessibleCellText(w.sgCovTable, 1, 100), w.ZeroText());
    QCOMPARE(AccessibleCellText(w.veEffect, 1, 100), w.ZeroText());
  }

  // The value is what is read, and its change is told.
  void MinimumRiskIsReadAsItsValue() {
    TfrmMain& w = *window;
    RunExample(w);
    QCOMPARE(w.stMinRisk->text(), Sep(example::kRisk));
    QAccessibleInterface* risk = QAccessible::queryAccessibleInterface(w.stMinRisk);
    QCOMPARE(risk->text(QAccessible::Name), Sep(example::kRisk));
    QCOMPARE(risk->text(QAccessible::Description), QStringLiteral("Вычисленный минимальный риск"));
    QVERIFY(TAccessibilityProbe::Count(QAccessible::NameChanged, w.stMinRisk) > 0);
  }

  void MirrorToggleTellsWhetherItIsDown() {
    TfrmMain& w = *window;
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(w.btnDepend);
    QVERIFY(toggle->state().checkable);
    QVERIFY(toggle->state().checked);
    TAccessibilityProbe::Clear();
    QTest::mouseClick(w.btnDepend, Qt::LeftButton);
    QVERIFY(!w.btnDepend->Down());
    QVERIFY(!toggle->state().checked);
    QCOMPARE(TAccessibilityProbe::Count(QAccessible::StateChanged, w.btnDepend), 1);
    QTest::mouseClick(w.btnDepend, Qt::LeftButton);
    QVERIFY(w.btnDepend->Down());
    QVERIFY(toggle->state().checked);
  }

  // Whole, however narrow the column, and still after the list has shrunk and grown.
  void WeightsAreReadWhole() {
    TfrmMain& w = *window;
    ReadAllCells(w.veWeigth);
    RunExample(w);
    for (int r = 1; r <= 3; ++r)
      QCOMPARE(AccessibleCellText(w.veWeigth, 1, r), Sep(example::kWeights[r - 1]));
    w.veWeigth->SetColWidth(1, 20);
    QCOMPARE(AccessibleCellText(w.veWeigth, 1, 2), Sep(example::kWeights[1]));
    w.sePn->SetValue(2);
    w.sePn->SetValue(4);
    for (int r = 1; r <= 2; ++r)
      QCOMPARE(AccessibleCellText(w.veWeigth, 1, r), Sep(example::kWeights[r - 1]));
    QCOMPARE(AccessibleCellText(w.veWeigth, 1, 4), w.ZeroText());
  }
};

KELVORA_WINDOW_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
