// The grid's item model under QAbstractItemModelTester: every change the grid makes (sizes,
// fixed cells, texts, rows inserted and removed) keeps the model consistent for its views.

#include <QAbstractItemModelTester>
#include <QTest>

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
};

}  // namespace kelvora

QTEST_GUILESS_MAIN(kelvora::GridCellModelTest)
#include "GridCellModelTest.moc"
