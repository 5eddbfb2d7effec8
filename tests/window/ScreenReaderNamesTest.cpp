// What a screen reader announces in the main window: each table by its own name where the
// focus lands (the view inside the grid), and the minimum risk inside a box of its own title.
#include <QAbstractItemView>
#include <QAccessible>
#include <QGroupBox>
#include <QStandardPaths>
#include <QTest>

#include "WindowFixture.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/ScreenReader.h"

using namespace kelvora;
using namespace kelvora::testing;

class ScreenReaderNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void EachTableIsAnnouncedByItsOwnName() {
    std::unique_ptr<TfrmMain> window = ShowMainWindow();
    QVERIFY(window);
    const std::pair<TStringGrid*, QString> tables[] = {
        {window->sgCovTable, QStringLiteral("Ковариационная матрица")},
        {window->veEffect, QStringLiteral("Эффективность бумаг")},
        {window->veWeigth, QStringLiteral("Веса ценных бумаг")},
    };
    for (const auto& [table, name] : tables) {
      QWidget* focused = table->focusProxy();
      QVERIFY(focused != nullptr);
      QCOMPARE(ScreenReaderReads(focused).value(0), name);
      QAccessibleInterface* view = QAccessible::queryAccessibleInterface(focused);
      QCOMPARE(view->role(), QAccessible::Table);
    }
    DestroyMainWindow(window);
  }

  void MinimumRiskIsInsideItsOwnTitledBox() {
    std::unique_ptr<TfrmMain> window = ShowMainWindow();
    QVERIFY(window);
    QAccessibleInterface* risk = QAccessible::queryAccessibleInterface(window->stMinRisk);
    QVERIFY(risk != nullptr);
    // The nearest box around the value, as a reader names where the value is.
    QAccessibleInterface* box = risk->parent();
    while (box != nullptr && box->role() != QAccessible::Grouping) box = box->parent();
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Минимальный риск"));
    QCOMPARE(box->object()->objectName(), QStringLiteral("gbMinRisk"));
    DestroyMainWindow(window);
  }
};

KELVORA_WINDOW_TEST_MAIN(ScreenReaderNamesTest)
#include "ScreenReaderNamesTest.moc"
