// The analysis window with a risk-free rate: the tangency portfolios and capital market lines
// on the chart, the Sharpe ratios and tangency rows in the table, each meaning of the target,
// and a riskless security among the securities. Numbers solved by hand: V = diag(1/16, 1/4),
// m = (1/8, 1/4), r = 0.05: V^-1 (m - r 1) = (1.2, 0.8), so the tangency portfolio is
// (0.6, 0.4) at return 0.175, risk 0.25, Sharpe ratio 0.5; the minimum-variance portfolio is
// (0.8, 0.2).
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QXYSeries>
#include <cmath>
#include <cstdlib>

#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/RiskFreePanel.h"
#include "support/AnalysisRun.h"

using namespace kelvora;

namespace {

AnalysisData Problem(std::vector<Extended> returns, std::vector<Extended> cov, Extended target) {
  AnalysisData data;
  data.count = static_cast<int>(returns.size());
  data.returns = std::move(returns);
  data.cov = std::move(cov);
  data.target = target;
  data.targetText = "цель";
  data.run = testing::SolveAnalysisData(data);
  return data;
}

// Every weight of this frontier lies in [0, 1]: the long-only answer is the run's.
AnalysisData TwoSecurities(Extended target) {
  AnalysisData data = Problem({0.125L, 0.25L}, {0.0625L, 0, 0, 0.25L}, target);
  data.longOnlyAtTarget = LongOnlyCornerPoint{target, data.run.risk, data.run.weights};
  return data;
}

QXYSeries* Series(const QChart* chart, const char* name) {
  for (QAbstractSeries* s : chart->series())
    if (s->objectName() == QLatin1String(name)) return qobject_cast<QXYSeries*>(s);
  return nullptr;
}

double Cell(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item == nullptr ? std::nan("") : item->text().toDouble();
}

void Choose(AnalysisWindow& window, const char* rate, TargetMeaning meaning) {
  window.RiskFree()->RateEdit()->setText(QString::fromLatin1(rate));
  window.RiskFree()->MeaningBox()->setCurrentIndex(static_cast<int>(meaning));
}

}  // namespace

class AnalysisRiskFreeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    setenv("LC_ALL", "C", 1);
    QStandardPaths::setTestModeEnabled(true);
  }

  void TangencyAndTheLineOnTheChart() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    QVERIFY(Series(window.Chart(), "tangencySeries") == nullptr);
    QCOMPARE(window.Table()->columnCount(), 7);
    Choose(window, "0.05", TargetMeaning::Return);
    for (const char* name : {"tangencySeries", "longOnlyTangencySeries"}) {
      const QPointF at = Series(window.Chart(), name)->points().value(0);
      QVERIFY2(std::fabs(at.y() - 0.175) < 1e-15 && std::fabs(at.x() - 0.25) < 1e-15, name);
    }
    // The line starts at the rate and rises with the Sharpe ratio 0.5.
    const QList<QPointF> line = Series(window.Chart(), "capitalMarketLineSeries")->points();
    QCOMPARE(line.value(0), QPointF(0, 0.05));
    QVERIFY(std::fabs((line.value(1).y() - 0.05) / line.value(1).x() - 0.5) < 1e-12);
    // It ends where it leaves the chart: at the highest return shown, within the risks shown.
    QVERIFY(line.value(1).x() <= 0.5 && line.value(1).x() >= 0.25);
    QVERIFY2(window.Guidance()->text().contains(QStringLiteral("коэффициент Шарпа 0.5")),
             qPrintable(window.Guidance()->text()));
  }

  void SharpeColumnAndTangencyRows() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    Choose(window, "0.05", TargetMeaning::Return);
    const QTableWidget* table = window.Table();
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("Коэффициент Шарпа"));
    QCOMPARE(table->rowCount(), 2 + 5);
    // Security 1: (0.125 - 0.05) / 0.25; the run at 0.2: w = (0.4, 0.6), risk sqrt(0.1).
    QCOMPARE(Cell(table, 0, 7), 0.3);
    QVERIFY(std::fabs(Cell(table, 3, 7) - 0.15 / std::sqrt(0.1)) < 1e-9);
    QCOMPARE(table->item(5, 0)->text(), QStringLiteral("Касательный портфель"));
    QCOMPARE(Cell(table, 5, 1), 0.175);
    QCOMPARE(Cell(table, 5, 7), 0.5);
    QCOMPARE(Cell(table, 6, 7), 0.5);
  }

  // Each meaning of the target puts its portfolios in the weights columns and on the chart.
  void TheTargetsMeaning() {
    struct Case {
      TargetMeaning meaning;
      const char* rate;
      Extended target;
      double weight;  // of security 1, both columns
      double ret;     // of the target's portfolio
    };
    const Case cases[] = {
        {TargetMeaning::Return, "", 0.2L, 0.4, 0.2},
        {TargetMeaning::Risk, "", 0.25L, 0.6, 0.175},
        {TargetMeaning::MaxSharpe, "0.05", 0.2L, 0.6, 0.175},
        {TargetMeaning::MinRisk, "", 0.2L, 0.8, 0.15},
    };
    for (const Case& c : cases) {
      AnalysisWindow window;
      window.ShowAnalysis(TwoSecurities(c.target));
      Choose(window, c.rate, c.meaning);
      const QTableWidget* table = window.Table();
      const QString what = QString::number(static_cast<int>(c.meaning));
      QVERIFY2(std::fabs(Cell(table, 0, 3) - c.weight) < 1e-12, qPrintable(what));
      QVERIFY2(std::fabs(Cell(table, 0, 4) - c.weight) < 1e-9, qPrintable(what));
      const QPointF run = Series(window.Chart(), "runSeries")->points().value(0);
      QVERIFY2(std::fabs(run.y() - c.ret) < 1e-12, qPrintable(what));
    }
    // The largest Sharpe ratio needs a rate, and says so.
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    Choose(window, "", TargetMeaning::MaxSharpe);
    QVERIFY(window.Table()->item(0, 3) == nullptr);
    QVERIFY(window.Guidance()->text().contains(QStringLiteral("нужна безрисковая ставка")));
    // A risk below the least one is refused naming it.
    Choose(window, "", TargetMeaning::Risk);
    QVERIFY2(window.Guidance()->text().contains(QStringLiteral("ниже наименьшего достижимого")),
             qPrintable(window.Guidance()->text()));
  }

  // Cash (security 2) beside the two: the run stops on its zero pivot, but the analysis takes
  // its return as the rate and draws the risky securities' frontier and the line.
  void ARisklessSecurityIsTheRate() {
    AnalysisWindow window;
    AnalysisData data =
        Problem({0.125L, 0.05L, 0.25L}, {0.0625L, 0, 0, 0, 0, 0, 0, 0, 0.25L}, 0.2L);
    QVERIFY(!data.run.HasWeights());
    window.ShowAnalysis(data);
    QVERIFY(Series(window.Chart(), "riskyFrontierSeries") != nullptr);
    const QPointF at = Series(window.Chart(), "tangencySeries")->points().value(0);
    QVERIFY(std::fabs(at.y() - 0.175) < 1e-15);
    QVERIFY2(window.Guidance()->text().contains(QStringLiteral("бумага 2 без риска")),
             qPrintable(window.Guidance()->text()));
    // Half the tangency's risk: half of it in cash.
    data.target = 0.125L;
    window.ShowAnalysis(data);
    Choose(window, "", TargetMeaning::Risk);
    QVERIFY(std::fabs(Cell(window.Table(), 1, 3) - 0.5) < 1e-12);
    QVERIFY(std::fabs(Cell(window.Table(), 0, 3) - 0.3) < 1e-12);
    // A typed rate other than the cash's return is refused, naming both.
    Choose(window, "0.04", TargetMeaning::Return);
    QVERIFY2(window.Guidance()->text().contains(QStringLiteral("приносит 0.05")),
             qPrintable(window.Guidance()->text()));
  }

  // The problem file's rate fills an empty field; one typed there stays for the next run.
  void TheProblemsRateFillsAnEmptyField() {
    AnalysisWindow window;
    AnalysisData data = TwoSecurities(0.2L);
    data.riskFree = "0.05";
    window.ShowAnalysis(data);
    QCOMPARE(window.RiskFree()->RateEdit()->text(), QStringLiteral("0.05"));
    QVERIFY(Series(window.Chart(), "tangencySeries") != nullptr);
    window.RiskFree()->RateEdit()->setText(QStringLiteral("0.1"));
    window.ShowAnalysis(data);
    QCOMPARE(window.RiskFree()->RateEdit()->text(), QStringLiteral("0.1"));
  }

  void TheFieldTakesOnlyANumber() {
    AnalysisWindow window;
    QLineEdit* edit = window.RiskFree()->RateEdit();
    QTest::keyClicks(edit, QStringLiteral("0a.0x5"));
    QCOMPARE(edit->text(), QStringLiteral("0.05"));
    QCOMPARE(window.RiskFree()->Rate(), std::optional<Extended>(0.05L));
    edit->setText(QStringLiteral("-"));
    QVERIFY(!window.RiskFree()->Rate());
  }
};

QTEST_MAIN(AnalysisRiskFreeTest)
#include "AnalysisRiskFreeTest.moc"
