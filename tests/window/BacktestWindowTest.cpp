// «Проверка на истории…» from the import dialog: the rules computed on a worker into the value
// and drawdown charts and the table, a changed choice computing again, stopping, what a bad
// field says, the decimal separator, Esc, and the window outliving the dialog.

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "ImportDialog.h"
#include "app/analysis/BacktestSettings.h"
#include "app/analysis/BacktestWindow.h"

using namespace kelvora;

namespace {

// 400 weekdays of three securities with their own drifts and cycles: a year's window, a
// decision every month. Without dates, the same prices with a year of 252 periods chosen.
std::string History(bool dates = true) {
  std::string text = dates ? "Date;A;B;C\n" : "A;B;C\n";
  for (int t = 0; t < 400; ++t) {
    const int year = 2020 + t / 240;
    const int month = 1 + (t / 20) % 12;
    const int day = 1 + t % 20;
    char row[128];
    if (dates) {
      std::snprintf(row, sizeof row, "%04d-%02d-%02d;", year, month, day);
      text += row;
    }
    std::snprintf(row, sizeof row, "%.4f;%.4f;%.4f\n",
                  100 * std::exp(0.0004 * t + 0.02 * std::sin(t * 0.7)),
                  50 * std::exp(0.0002 * t + 0.03 * std::cos(t * 1.3)),
                  80 * std::exp(0.0003 * t + 0.025 * std::sin(t * 2.1 + 1)));
    text += row;
  }
  return text;
}

bool Settled(BacktestWindow* window) {
  return !window->StartPending() && !window->Running() && window->Table()->rowCount() > 0;
}

// The table's number as shown, read back with either separator.
double Shown(const QTableWidgetItem* item) {
  return QString(item->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

double Lowest(const QLineSeries* series) {
  double low = 0;
  for (const QPointF& p : series->points()) low = std::min(low, p.y());
  return low;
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
    // The drawdown chart below: each rule's deepest fall is the table's maximum drawdown,
    // found there by the statistics on their own.
    const QList<QAbstractSeries*> falls = window->DrawdownChart()->series();
    QCOMPARE(falls.size(), 6);
    bool fell = false;
    for (int r = 0; r < 6; ++r) {
      const auto* fall = qobject_cast<QLineSeries*>(falls[r]);
      QCOMPARE(fall->name(), window->Table()->item(r, 0)->text());
      QCOMPARE(fall->count(), line->count());
      QVERIFY(fall->at(0).y() == 0.0);
      QVERIFY2(std::abs(-Lowest(fall) - Shown(window->Table()->item(r, 6))) <= 0.005,
               qPrintable(fall->name()));
      fell = fell || Lowest(fall) < 0;
    }
    QVERIFY(fell);
  }

  // The x axis: the dates of the history when it has them (the first point at the date of
  // return 252, the price of the 253rd row), the number of the return otherwise.
  void TheAxisShowsDatesOrPeriodNumbers_data() {
    QTest::addColumn<bool>("dates");
    QTest::newRow("dates") << true;
    QTest::newRow("no dates") << false;
  }
  void TheAxisShowsDatesOrPeriodNumbers() {
    QFETCH(bool, dates);
    const std::string text = History(dates);
    ImportDialog dialog(text, QStringLiteral("history.csv"));
    if (!dates) dialog.periodsBox->setCurrentIndex(dialog.periodsBox->findData(252));
    BacktestWindow* window = OpenFrom(dialog);
    QVERIFY(window);
    window->WindowBox()->setValue(252);
    QTRY_VERIFY_WITH_TIMEOUT(Settled(window), 20000);
    for (QChart* chart : {window->Chart(), window->DrawdownChart()}) {
      const QList<QAbstractAxis*> axes = chart->axes(Qt::Horizontal);
      QCOMPARE(axes.size(), 1);
      const auto* first = qobject_cast<QLineSeries*>(chart->series().front());
      if (dates) {
        // Row 253 (t = 252): 2021, month 1 + 12 % 12, day 1 + 12.
        QVERIFY(qobject_cast<QDateTimeAxis*>(axes.front()));
        QCOMPARE(
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first->at(0).x()), Qt::UTC).date(),
            QDate(2021, 1, 13));
        QVERIFY2(window->Table()->item(0, 7)->text().startsWith(QStringLiteral("2021-")),
                 qPrintable(window->Table()->item(0, 7)->text()));
      } else {
        QVERIFY(qobject_cast<QValueAxis*>(axes.front()));
        QCOMPARE(first->at(0).x(), 252.0);
        QCOMPARE(first->at(1).x(), 253.0);
      }
    }
  }

  // A changed choice stops what runs and computes again on its own: the rules ticked, the
  // growing window, the risk-free rate (which the Sharpe ratios take).
  void AChangedChoiceComputesAgain() {
    const std::string text = History();
    ImportDialog dialog(text, QStringLiteral("history.csv"));
    BacktestWindow* window = OpenFrom(dialog);
    QVERIFY(window);
    // Without a target, the rules that need one are left out and said to be.
    QTRY_VERIFY_WITH_TIMEOUT(Settled(window), 20000);
    QCOMPARE(window->Table()->rowCount(), 4);
    QVERIFY(window->Status()->text().contains(QStringLiteral("target и long-only")));
    const QString sharpe = window->Table()->item(0, 5)->text();

    BacktestSettings* settings = window->Settings();
    settings->EveryBox()->setValue(1);
    QTRY_VERIFY(!window->StartPending());
    settings->RuleBox(BacktestRule::Equal)->setChecked(false);
    settings->RuleBox(BacktestRule::MaxSharpe)->setChecked(false);
    settings->ExpandingBox()->setChecked(true);
    settings->EveryBox()->setValue(21);
    settings->RiskFreeEdit()->setText(QStringLiteral("0,05"));
    QTRY_VERIFY_WITH_TIMEOUT(Settled(window) && window->Table()->rowCount() == 2, 20000);
    QCOMPARE(window->Table()->item(0, 0)->text(), QStringLiteral("min-variance"));
    QCOMPARE(window->Table()->item(1, 0)->text(), QStringLiteral("min-variance-long-only"));
    QVERIFY(window->Table()->item(0, 5)->text() != sharpe);

    // No rule at all, and a rate that is no number: said, and the last result stays.
    settings->RuleBox(BacktestRule::MinVariance)->setChecked(false);
    settings->RuleBox(BacktestRule::MinVarianceLongOnly)->setChecked(false);
    QTRY_COMPARE(window->Status()->text(),
                 QStringLiteral("Выбранным правилам нужна целевая доходность"));
    settings->RuleBox(BacktestRule::Target)->setChecked(false);
    settings->RuleBox(BacktestRule::LongOnly)->setChecked(false);
    QTRY_COMPARE(window->Status()->text(), QStringLiteral("Не выбрано ни одного правила"));
    settings->RiskFreeEdit()->setText(QStringLiteral("5%"));
    QTRY_COMPARE(window->Status()->text(), QStringLiteral("Безрисковая ставка «5%» — не число"));
    QCOMPARE(window->Table()->rowCount(), 2);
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

  // Numbers in the window use the program's separator: the cost, the axes, the table.
  void NumbersUseTheProgramsSeparator_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("Russian") << QByteArray("ru_RU.UTF-8") << QChar(u',');
    QTest::newRow("C") << QByteArray("C.UTF-8") << QChar(u'.');
  }
  void NumbersUseTheProgramsSeparator() {
    QFETCH(QByteArray, locale);
    QFETCH(QChar, separator);
    const QByteArray before = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    const std::string text = History();
    ImportDialog dialog(text, QStringLiteral("history.csv"));
    BacktestWindow* window = OpenFrom(dialog);
    qputenv("LC_ALL", before);
    QVERIFY(window);
    window->CostBox()->setValue(2.5);
    QCOMPARE(window->CostBox()->text(), QStringLiteral("2") + separator + QStringLiteral("5 б.п."));
    for (QChart* chart : {window->Chart(), window->DrawdownChart()}) {
      QVERIFY(chart->localizeNumbers());
      QCOMPARE(chart->locale().decimalPoint(), QString(separator));
    }
    qputenv("LC_ALL", locale);
    window->Start();
    QTRY_VERIFY_WITH_TIMEOUT(Settled(window), 20000);
    const QString value = window->Table()->item(0, 1)->text();
    qputenv("LC_ALL", before);
    QVERIFY2(value.contains(separator), qPrintable(value));
  }

  // Esc closes the window from any control in it; closing stops nothing else.
  void EscapeClosesTheWindow() {
    const std::string text = History();
    ImportDialog dialog(text, QStringLiteral("history.csv"));
    QPointer<BacktestWindow> window = OpenFrom(dialog);
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->TargetEdit()->setFocus();
    QTest::keyClick(window->TargetEdit(), Qt::Key_Escape);
    QTRY_VERIFY(window.isNull() || !window->isVisible());
  }

  // The window lives on when the dialog that opened it closes: the dialog's own window owns
  // it, shown where it was, still computing.
  void TheWindowOutlivesTheDialog() {
    QWidget owner;
    owner.show();
    const std::string text = History();
    auto* dialog = new ImportDialog(text, QStringLiteral("history.csv"), &owner);
    dialog->show();
    QPointer<BacktestWindow> window = OpenFrom(*dialog);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->move(window->pos() + QPoint(40, 30));
    const QPoint place = window->pos();
    dialog->reject();
    delete dialog;
    QVERIFY(!window.isNull());
    QCOMPARE(window->parentWidget(), &owner);
    QVERIFY(window->isVisible());
    QCOMPARE(window->pos(), place);
    QTRY_VERIFY_WITH_TIMEOUT(Settled(window), 20000);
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
    window->resize(960, 860);
    window->TargetEdit()->setText(QStringLiteral("0,1"));
    window->CostBox()->setValue(10);
    window->Start();
    QTRY_VERIFY_WITH_TIMEOUT(Settled(window), 20000);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    QVERIFY(window->grab().save(path));
  }
};

QTEST_MAIN(BacktestWindowTest)
#include "BacktestWindowTest.moc"
