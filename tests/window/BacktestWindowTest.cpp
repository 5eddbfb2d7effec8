// «Проверка на истории…» from the import dialog: the rules computed on a worker into the chart
// and the table, stopping, and what a bad target says.

#include <QChart>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "ImportDialog.h"
#include "app/analysis/BacktestWindow.h"

using namespace kelvora;

namespace {

// 400 weekdays of three securities with their own drifts and cycles: a year's window, a
// decision every month.
std::string History() {
  std::string text = "Date;A;B;C\n";
  for (int t = 0; t < 400; ++t) {
    const int year = 2020 + t / 240;
    const int month = 1 + (t / 20) % 12;
    const int day = 1 + t % 20;
    char row[128];
    std::snprintf(row, sizeof row, "%04d-%02d-%02d;%.4f;%.4f;%.4f\n", year, month, day,
                  100 * std::exp(0.0004 * t + 0.02 * std::sin(t * 0.7)),
                  50 * std::exp(0.0002 * t + 0.03 * std::cos(t * 1.3)),
                  80 * std::exp(0.0003 * t + 0.025 * std::sin(t * 2.1 + 1)));
    text += row;
  }
  return text;
}

BacktestWindow* OpenFrom(ImportDialog& dialog) {
  if (!dialog.backtestButton->isEnabled()) return nullptr;
  dialog.backtestButton->click();
  return dialog.findChild<BacktestWindow*>();
}

}  // namespace

class BacktestWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void RulesFillTheChartAndTable() {
    const std::string text = History();
    ImportDialog dialog(text, QStringLiteral("history.csv"));
    BacktestWindow* window = OpenFrom(dialog);
    QVERIFY(window);
    QCOMPARE(window->WindowBox()->value(), 252);
    QCOMPARE(window->EveryBox()->value(), 21);
    window->TargetEdit()->setText(QStringLiteral("0,08"));
    window->Start();
    QTRY_VERIFY_WITH_TIMEOUT(!window->Running() && window->Table()->rowCount() > 0, 20000);
    QCOMPARE(window->Table()->rowCount(), 6);
    QCOMPARE(window->Table()->item(0, 0)->text(), QStringLiteral("target"));
    QCOMPARE(window->Table()->item(4, 0)->text(), QStringLiteral("equal"));
    const QList<QAbstractSeries*> series = window->Chart()->series();
    QCOMPARE(series.size(), 6);
    // 399 returns, the first decision after 252: a point at it and one after each return.
    const auto* line = qobject_cast<QLineSeries*>(series.front());
    QCOMPARE(line->count(), 399 - 252 + 1);
    QCOMPARE(line->at(0).y(), 1.0);
    QVERIFY2(window->Status()->text().startsWith(QStringLiteral("Решений: 7")),
             qPrintable(window->Status()->text()));
  }

  void StoppingKeepsTheLastResult() {
    const std::string text = History();
    ImportDialog dialog(text, QStringLiteral("history.csv"));
    BacktestWindow* window = OpenFrom(dialog);
    QVERIFY(window);
    window->EveryBox()->setValue(1);
    window->Start();
    window->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!window->Running(), 20000);
    QTRY_VERIFY(window->Status()->text().contains(QStringLiteral("остановлен")));
    QCOMPARE(window->Table()->rowCount(), 0);
  }

  void ATargetThatIsNoNumberStartsNothing() {
    const std::string text = History();
    ImportDialog dialog(text, QStringLiteral("history.csv"));
    BacktestWindow* window = OpenFrom(dialog);
    QVERIFY(window);
    window->TargetEdit()->setText(QStringLiteral("десять"));
    window->Start();
    QVERIFY(!window->Running());
    QCOMPARE(window->Status()->text(), QStringLiteral("Целевая доходность «десять» — не число"));
  }

  // With KELVORA_BACKTEST_SCREENSHOT set (under Xvfb), the example history as docs show it.
  void Screenshot() {
    const QString path = qEnvironmentVariable("KELVORA_BACKTEST_SCREENSHOT");
    if (path.isEmpty()) QSKIP("KELVORA_BACKTEST_SCREENSHOT not set");
    QFile file(QStringLiteral(KELVORA_EXAMPLES_DIR "/eu-stock-markets.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    ImportDialog dialog(text, QStringLiteral("eu-stock-markets.csv"));
    BacktestWindow* window = OpenFrom(dialog);
    QVERIFY(window);
    window->resize(960, 760);
    window->TargetEdit()->setText(QStringLiteral("0,1"));
    window->CostBox()->setValue(10);
    window->Start();
    QTRY_VERIFY_WITH_TIMEOUT(!window->Running() && window->Table()->rowCount() > 0, 20000);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    QVERIFY(window->grab().save(path));
  }
};

QTEST_MAIN(BacktestWindowTest)
#include "BacktestWindowTest.moc"
