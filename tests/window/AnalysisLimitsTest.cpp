// The analysis window's third answer, «С ограничениями»: its curve through the solver's
// corners (both branches), its portfolio at the target or the note naming the range, its
// column with the binding limits marked, and any curve hidden from the legend.

#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTest>
#include <QXYSeries>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/ConstrainedAnswer.h"
#include "app/analysis/RiskFreePanel.h"
#include "calc/ConstrainedFrontier.h"
#include "support/AnalysisRun.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// Uncorrelated, returns 5 %, 10 %, 15 %; each weight between 0 and 0,5 and the first two
// together at least 0,3: the attainable returns run from 0,075 to 0,125.
WeightLimits Limits() {
  WeightLimits limits;
  limits.lower = {0, 0, 0};
  limits.upper = {0.5L, 0.5L, 0.5L};
  limits.groups = {{{0, 1}, 0.3L, kInfinity}};
  return limits;
}

AnalysisData ThreeSecurities(Extended target) {
  AnalysisData data;
  data.count = 3;
  data.returns = {0.05L, 0.10L, 0.15L};
  data.cov = {0.04L, 0, 0, 0, 0.09L, 0, 0, 0, 0.16L};
  data.target = target;
  data.targetText = "цель";
  data.run = SolveAnalysisData(data);
  const std::atomic<bool> noStop{false};
  AddConstrained(data, Limits(), {"Первые две"}, noStop);
  return data;
}

QXYSeries* Series(const QChart* chart, const char* name) {
  for (QAbstractSeries* s : chart->series())
    if (s->objectName() == QLatin1String(name)) return qobject_cast<QXYSeries*>(s);
  return nullptr;
}

bool Near(qreal a, qreal b) {
  return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(b));
}

}  // namespace

class AnalysisLimitsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every corner of both branches is a point of the curve, and every point between them has
  // the risk of the solver's own portfolio at its return.
  void curveThroughTheSolversCorners() {
    AnalysisWindow window;
    const AnalysisData data = ThreeSecurities(0.1L);
    window.ShowAnalysis(data);
    ConstrainedSolver solver(3, data.returns, data.cov, Limits());
    const std::atomic<bool> noStop{false};
    const ConstrainedFrontier& frontier = solver.Solve(noStop);
    QCOMPARE(frontier.status, ConstrainedStatus::Solved);
    QVERIFY(frontier.efficient.size() >= 2 && frontier.inefficient.size() >= 2);
    QVERIFY(Near(static_cast<qreal>(frontier.minReturn), 0.075));
    QVERIFY(Near(static_cast<qreal>(frontier.maxReturn), 0.125));

    const QXYSeries* curve = Series(window.Chart(), "constrainedSeries");
    QVERIFY(curve != nullptr);
    const QList<QPointF> points = curve->points();
    for (const ConstrainedCorner& corner : frontier.byReturn) {
      const bool found = std::any_of(points.begin(), points.end(), [&](const QPointF& p) {
        return Near(p.x(), static_cast<qreal>(corner.risk)) &&
               Near(p.y(), static_cast<qreal>(corner.ret));
      });
      QVERIFY2(found, qPrintable(QString::number(static_cast<double>(corner.ret))));
    }
    // The chart's doubles may round a range end just outside the range.
    for (const QPointF& p : points) {
      const ConstrainedPortfolio at = solver.PortfolioAt(
          std::clamp(static_cast<Extended>(p.y()), frontier.minReturn, frontier.maxReturn));
      QCOMPARE(at.status, ConstrainedStatus::Solved);
      QVERIFY(Near(p.x(), static_cast<qreal>(at.risk)));
    }
    const QXYSeries* target = Series(window.Chart(), "constrainedTargetSeries");
    QCOMPARE(target->count(), 1);
    QVERIFY(Near(target->at(0).y(), 0.1));
    QVERIFY(Near(target->at(0).x(), static_cast<qreal>(solver.PortfolioAt(0.1L).risk)));
  }

  // At 0,124 the third weight is at its upper limit (0,5; the others 0,02 and 0,48, worked by
  // hand): marked, and named in the guidance.
  void columnMarksTheBindingLimits() {
    AnalysisWindow window;
    window.ShowAnalysis(ThreeSecurities(0.124L));
    QTableWidget* table = window.Table();
    const int column = table->columnCount() - 1;
    QCOMPARE(table->horizontalHeaderItem(column)->text(), QStringLiteral("Вес с ограничениями"));
    QCOMPARE(table->rowCount(), 3 + 4);
    QVERIFY2(table->item(2, column)->text().endsWith(QStringLiteral(" (макс.)")),
             qPrintable(table->item(2, column)->text()));
    QVERIFY(!table->item(0, column)->text().contains(QLatin1Char('(')));
    QCOMPARE(table->item(6, 0)->text(), QStringLiteral("С ограничениями"));
    QVERIFY2(
        window.Guidance()->text().contains(QStringLiteral("С ограничениями: риск портфеля цели")) &&
            window.Guidance()->text().contains(QStringLiteral("наибольшая доля бумаги 3")),
        qPrintable(window.Guidance()->text()));
  }

  // Out of the range the limits allow: no portfolio, and the range named.
  void targetOutOfRangeNamesTheRange() {
    AnalysisWindow window;
    window.ShowAnalysis(ThreeSecurities(0.14L));
    QCOMPARE(Series(window.Chart(), "constrainedTargetSeries")->count(), 0);
    QVERIFY(Series(window.Chart(), "constrainedSeries")->count() > 0);
    QVERIFY2(window.Guidance()->text().contains(QStringLiteral("вне диапазона [0")),
             qPrintable(window.Guidance()->text()));
  }

  // With a rate, the tangency portfolio under the limits: on their curve, with no point of the
  // curve above its Sharpe ratio, and its line from the rate through it.
  void tangencyUnderTheLimits() {
    AnalysisWindow window;
    window.RiskFree()->RateEdit()->setText(QStringLiteral("0.02"));
    window.ShowAnalysis(ThreeSecurities(0.1L));
    const QXYSeries* tangency = Series(window.Chart(), "constrainedTangencySeries");
    QVERIFY(tangency != nullptr);
    QCOMPARE(tangency->count(), 1);
    const QPointF at = tangency->at(0);
    const qreal best = (at.y() - 0.02) / at.x();
    for (const QPointF& p : Series(window.Chart(), "constrainedSeries")->points())
      QVERIFY(p.x() <= 0 || (p.y() - 0.02) / p.x() <= best + 1e-9);
    const QXYSeries* line = Series(window.Chart(), "constrainedCapitalMarketLineSeries");
    QVERIFY(line != nullptr && line->count() == 2);
    QVERIFY(Near(line->at(0).y(), 0.02));
    QVERIFY2(window.Guidance()->text().contains(
                 QStringLiteral("Касательный портфель с ограничениями: доходность")),
             qPrintable(window.Guidance()->text()));
  }

  // Without limits there is no third curve, column or row.
  void noLimitsNoThirdAnswer() {
    AnalysisWindow window;
    AnalysisData data = ThreeSecurities(0.1L);
    data.limited = false;
    data.constrainedCorners.clear();
    data.constrainedAtTarget.reset();
    data.constrainedNote.clear();
    window.ShowAnalysis(data);
    QCOMPARE(Series(window.Chart(), "constrainedSeries")->count(), 0);
    QCOMPARE(window.Table()->columnCount(), 7);
    QCOMPARE(window.Table()->rowCount(), 3 + 3);
  }

  // A click on a key hides its curve and leaves the key; it stays hidden through the next
  // run's analysis, and a second click shows it.
  void legendHidesAnyCurve_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("unconstrained") << "efficientSeries";
    QTest::newRow("long-only") << "longOnlySeries";
    QTest::newRow("limits") << "constrainedSeries";
  }
  void legendHidesAnyCurve() {
    QFETCH(QString, name);
    AnalysisWindow window;
    AnalysisData data = ThreeSecurities(0.1L);
    data.longOnlyCorners = {{0.05L, 0.2L, {1, 0, 0}}, {0.15L, 0.4L, {0, 0, 1}}};
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ShowAnalysis(data);
    const auto marker = [&] {
      QXYSeries* series = Series(window.Chart(), name.toLatin1().constData());
      return window.Chart()->legend()->markers(series).value(0);
    };
    QVERIFY(marker() != nullptr);
    QTRY_VERIFY(marker()->isVisible());
    emit marker()->clicked();
    QVERIFY(!marker()->series()->isVisible());
    QTRY_VERIFY(marker()->isVisible());
    window.ShowAnalysis(data);
    QVERIFY(!marker()->series()->isVisible());
    QTRY_VERIFY(marker()->isVisible());
    emit marker()->clicked();
    QVERIFY(marker()->series()->isVisible());
  }
};

QTEST_MAIN(AnalysisLimitsTest)
#include "AnalysisLimitsTest.moc"
