// The grid's item model under QAbstractItemModelTester: every change the grid makes (sizes,
// fixed cells, texts, rows inserted and removed) keeps the model consistent for its views.

#include <QAbstractItemModelTester>
#include <QSet>
#include <QTest>
#include <vector>

#include "qtplatform/GridCellModel.h"

namespace kelvora {

class GridCellModelTest : public QObject {
  Q_OBJECT

 private slots:
  void everyChangeKeepsTheModelConsistent() {
    TGridCellModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetCols(4);
    model.SetRows(4);
    model.SetFixed(1, 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    model.SetText(0, 0, QStringLiteral("Бумаги"));
    model.SetText(2, 1, QStringLiteral("0,01"));
    model.SetText(0, 2, QStringLiteral("2"));
    QCOMPARE(model.data(model.IndexOf(2, 1), Qt::DisplayRole).toString(), QStringLiteral("0,01"));
    QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("2"));

    model.SetRows(6);
    model.SetCols(6);
    model.InsertRowAt(2);
    QCOMPARE(model.Text(2, 1), QStringLiteral("0,01"));
    QCOMPARE(model.Text(0, 3), QStringLiteral("2"));  // moved down by the insert
    model.RemoveRowAt(1);
    QCOMPARE(model.Text(0, 2), QStringLiteral("2"));
    model.SetRows(2);
    model.SetCols(2);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 1);
    model.SetRows(1);  // only the fixed row left: no item rows
    QCOMPARE(model.rowCount(), 0);
    model.SetFixed(0, 0);
    QCOMPARE(model.rowCount(), 1);
    model.SetEditable(true);
    QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
  }

  // Growing fills the new cells outside the fixed row and column with the text given, in
  // one change a dimension; the old cells keep theirs.
  void growingFillsTheNewCells() {
    TGridCellModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetFixed(1, 1);
    model.SetCols(2);
    model.SetRows(2);
    model.SetText(1, 1, QStringLiteral("0,5"));
    int changes = 0;
    for (auto inserted : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::columnsInserted})
      connect(&model, inserted, [&changes] { ++changes; });
    connect(&model, &QAbstractItemModel::dataChanged, [&changes] { changes += 100; });
    const QString zero = QStringLiteral("0,00000");
    model.SetRows(4, zero);
    model.SetCols(4, zero);
    QCOMPARE(changes, 2);
    QCOMPARE(model.Text(1, 1), QStringLiteral("0,5"));
    for (int c = 1; c < 4; ++c)
      for (int r = 1; r < 4; ++r)
        if (c > 1 || r > 1) QCOMPARE(model.Text(c, r), zero);
    for (int k = 0; k < 4; ++k) {
      QCOMPARE(model.Text(0, k), QString());  // headers stay empty
      QCOMPARE(model.Text(k, 0), QString());
    }
  }

  // A screen reader holds a persistent index on every cell it has read, and Qt keeps those
  // in a hash keyed by the index: the cells must hash apart, or removing rows from a read
  // 100 x 100 grid takes minutes. The persistent indexes still follow their cells.
  void cellsHashApartAndPersistentIndexesFollowTheirCells() {
    TGridCellModel model;
    model.SetFixed(1, 1);
    model.SetCols(101);
    model.SetRows(101);
    QSet<size_t> hashes;
    std::vector<QPersistentModelIndex> read;
    for (int r = 0; r < 100; ++r)
      for (int c = 0; c < 100; ++c) {
        hashes.insert(qHash(model.index(r, c)));
        read.emplace_back(model.index(r, c));
      }
    QCOMPARE(hashes.size(), 100 * 100);
    model.SetText(2, 2, QStringLiteral("1,5"));
    model.SetRows(3);
    model.SetCols(3);
    QVERIFY(read[101].isValid());  // cell (2, 2)
    QCOMPARE(read[101].data().toString(), QStringLiteral("1,5"));
    QVERIFY(!read[2].isValid());    // column 3 is gone
    QVERIFY(!read[200].isValid());  // row 3 is gone
  }
};

}  // namespace kelvora

QTEST_GUILESS_MAIN(kelvora::GridCellModelTest)
#include "GridCellModelTest.moc"
