// The frontier chart as a user reads it: the security labels stay on their points through a
// zoom and never stack, the wheel zooms about the pointer, the legend's keys tell the series
// apart and drop the empty ones, and the point under the pointer is named.
#include <QApplication>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

#include "app/analysis/AnalysisChartView.h"
#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/ChartLabels.h"
#include "support/AnalysisRun.h"

using namespace kelvora;

namespace {

// n uncorrelated securities on a tight diagonal band of return against risk, as a market of
// similar shares gives: their labels crowd one another. The first is named «Первая».
AnalysisData Securities(int n, Extended target) {
  AnalysisData data;
  data.count = n;
  data.names.assign(static_cast<std::size_t>(n), std::string());
  data.names[0] = "Первая";
  data.cov.assign(static_cast<std::size_t>(n * n), 0.0L);
  for (int i = 0; i < n; ++i) {
    const Extended risk = 0.2L + 0.002L * i;
    data.returns.push_back(0.08L + 0.001L * i + 0.0004L * (i % 3));
    data.cov[static_cast<std::size_t>(i * n + i)] = risk * risk;
  }
  data.target = target;
  data.targetText = "цель";
  data.run = testing::SolveAnalysisData(data);
  return data;
}

QXYSeries* Series(const QChart* chart, const char* name) {
  for (QAbstractSeries* s : chart->series())
    if (s->objectName() == QLatin1String(name)) return qobject_cast<QXYSeries*>(s);
  return nullptr;
}

QRectF Box(const QGraphicsSimpleTextItem* item) {
  return QRectF(item->pos(), item->boundingRect().size());
}

// How far a label's box lies from a point: 0 when it holds the point.
qreal Distance(const QRectF& box, const QPointF& p) {
  const qreal dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
  const qreal dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
  return std::hypot(dx, dy);
}

// Every shown label lies beside its own point, inside the plot, and on no other label.
void CheckLabels(const AnalysisWindow& window) {
  QChart* chart = window.Chart();
  QXYSeries* securities = Series(chart, "securitySeries");
  const auto& items = window.Labels().Items();
  QCOMPARE(static_cast<qsizetype>(items.size()), securities->count());
  std::vector<QRectF> shown;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!items[k]->isVisible()) continue;
    const QPointF at = chart->mapToPosition(securities->at(static_cast<int>(k)), securities);
    const QRectF box = Box(items[k]);
    QVERIFY2(Distance(box, at) < 12, qPrintable(items[k]->text()));
    QVERIFY(chart->plotArea().contains(box));
    for (const QRectF& other : shown)
      QVERIFY2(!box.intersects(other), qPrintable(items[k]->text()));
    shown.push_back(box);
  }
}

void Wheel(AnalysisChartView* view, const QPointF& chartPoint, int delta) {
  const QPoint at = view->mapFromScene(view->chart()->mapToScene(chartPoint));
  QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
}

}  // namespace

class AnalysisChartTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    setenv("LC_ALL", "C", 1);
    QStandardPaths::setTestModeEnabled(true);
  }

  // A notch in and a notch out, over a security away from the plot's centre: that security
  // stays under the pointer, and every label moves with its point.
  void WheelZoomsAboutThePointerAndLabelsFollow_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delta");
    QTest::newRow("3 in") << 3 << 120;
    QTest::newRow("3 out") << 3 << -120;
    QTest::newRow("20 in") << 20 << 120;
    QTest::newRow("100 in") << 100 << 120;
  }
  void WheelZoomsAboutThePointerAndLabelsFollow() {
    QFETCH(int, count);
    QFETCH(int, delta);
    AnalysisWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ShowAnalysis(Securities(count, 0.1L));
    QChart* chart = window.Chart();
    QXYSeries* securities = Series(chart, "securitySeries");
    CheckLabels(window);
    const QPointF value = securities->at(0);
    const QPointF before = chart->mapToPosition(value, securities);
    auto* axisX = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    const qreal span = axisX->max() - axisX->min();
    Wheel(window.ChartView(), before, delta);
    const qreal zoomed = axisX->max() - axisX->min();
    QVERIFY2(delta > 0 ? zoomed < span * 0.9 : zoomed > span * 1.1, "the wheel did not zoom");
    const QPointF after = chart->mapToPosition(value, securities);
    QVERIFY2(std::hypot(after.x() - before.x(), after.y() - before.y()) < 1.5,
             "the point under the pointer moved");
    CheckLabels(window);
    // The labels are in place after a resize too.
    window.resize(760, 600);
    QTRY_COMPARE(window.size(), QSize(760, 600));
    QApplication::processEvents();
    CheckLabels(window);
  }

  // At N = 100 most labels cannot stand apart: they hide, and the one under the pointer shows
  // beside its point while it is there.
  void CrowdedLabelsHideAndShowOnHover() {
    AnalysisWindow window;
    window.resize(760, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ShowAnalysis(Securities(100, 0.1L));
    CheckLabels(window);
    const auto& items = window.Labels().Items();
    const auto hidden =
        std::find_if(items.begin(), items.end(),
                     [](const QGraphicsSimpleTextItem* i) { return !i->isVisible(); });
    QVERIFY(hidden != items.end());
    const int k = static_cast<int>(hidden - items.begin());
    QXYSeries* securities = Series(window.Chart(), "securitySeries");
    emit securities->hovered(securities->at(k), true);
    QVERIFY((*hidden)->isVisible());
    QVERIFY(Distance(Box(*hidden), window.Chart()->mapToPosition(securities->at(k), securities)) <
            12);
    QCOMPARE(window.Pointer()->text().section(QLatin1Char(':'), 0, 0),
             QStringLiteral("Бумага «%1»").arg(k + 1));
    emit securities->hovered(securities->at(k), false);
    QVERIFY(!(*hidden)->isVisible());
    QVERIFY(window.Pointer()->text().isEmpty());
  }

  // Placement on its own: two points far apart both get labels, a point outside the plot
  // none, one at the edge a label inside; a pile on one pixel gets what fits around it, apart.
  void PlacementKeepsLabelsApart() {
    const QRectF plot(0, 0, 400, 300);
    const QSizeF size(40, 14);
    struct Case {
      const char* name;
      std::vector<QPointF> points;
      std::vector<bool> shown;
    };
    const std::vector<Case> cases = {
        {"apart", {{100, 100}, {300, 200}}, {true, true}},
        {"outside", {{-5, 100}, {100, 100}}, {false, true}},
        // Against the right edge the label goes to the left of its point.
        {"edge", {{398, 150}}, {true}},
    };
    for (const Case& c : cases) {
      const std::vector<LabelPlace> places =
          PlaceLabels(c.points, std::vector<QSizeF>(c.points.size(), size), plot);
      for (std::size_t k = 0; k < places.size(); ++k) {
        QVERIFY2(places[k].shown == c.shown[k], c.name);
        if (places[k].shown) QVERIFY2(plot.contains(QRectF(places[k].topLeft, size)), c.name);
      }
    }
    const std::vector<QPointF> pile(9, QPointF(200, 150));
    const std::vector<LabelPlace> places =
        PlaceLabels(pile, std::vector<QSizeF>(pile.size(), size), plot);
    std::vector<QRectF> shown;
    for (const LabelPlace& place : places) {
      if (!place.shown) continue;
      const QRectF box(place.topLeft, size);
      for (const QRectF& other : shown) QVERIFY(!box.intersects(other));
      QVERIFY(Distance(box, pile.front()) < 12);
      shown.push_back(box);
    }
    QVERIFY(shown.size() >= 2 && shown.size() < pile.size());
  }

  // Each key is drawn as its series: no two visible keys alike, none for an empty series.
  void LegendKeysAreDistinctAndOnlyForSeriesWithPoints() {
    AnalysisWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ShowAnalysis(Securities(3, 0.1L));
    // The legend lays its new keys out when the events run.
    QApplication::processEvents();
    QChart* chart = window.Chart();
    QCOMPARE(chart->legend()->markerShape(), QLegend::MarkerShapeFromSeries);
    std::set<std::tuple<int, QRgb, int, int>> keys;
    QStringList shown;
    for (QLegendMarker* marker : chart->legend()->markers()) {
      auto* series = qobject_cast<QXYSeries*>(marker->series());
      QVERIFY2(marker->isVisible() == (series->count() > 0), qPrintable(series->objectName()));
      if (!marker->isVisible()) continue;
      shown << series->objectName();
      const auto* scatter = qobject_cast<QScatterSeries*>(series);
      const std::tuple<int, QRgb, int, int> key =
          scatter != nullptr ? std::tuple<int, QRgb, int, int>(1, scatter->color().rgb(),
                                                               scatter->markerShape(), 0)
                             : std::tuple<int, QRgb, int, int>(0, series->pen().color().rgb(),
                                                               series->pen().style(), 0);
      QVERIFY2(keys.insert(key).second, qPrintable(series->name()));
    }
    for (const char* name : {"efficientSeries", "inefficientSeries", "securitySeries",
                             "minVarianceSeries", "runSeries"})
      QVERIFY2(shown.contains(QLatin1String(name)), name);
    // No long-only frontier was handed over: its two series have no key.
    QVERIFY(!shown.contains(QStringLiteral("longOnlySeries")));
    QVERIFY(!shown.contains(QStringLiteral("longOnlyTargetSeries")));

    // A run without weights leaves only the securities.
    AnalysisData failed = Securities(3, 0.1L);
    failed.run = {};
    window.ShowAnalysis(failed);
    QApplication::processEvents();
    shown.clear();
    for (QLegendMarker* marker : chart->legend()->markers())
      if (marker->isVisible()) shown << marker->series()->objectName();
    QCOMPARE(shown, QStringList{QStringLiteral("securitySeries")});
  }

  // At the window's minimum size the legend gets the width its names need and the axes room
  // for their numbers, under a decimal comma as in a Russian locale.
  void NothingIsCutAtTheMinimumSize() {
    AnalysisWindow window;
    window.resize(1, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), window.minimumSize());
    window.ShowAnalysis(Securities(20, 0.1L));
    QApplication::processEvents();
    QChart* chart = window.Chart();
    QLegend* legend = chart->legend();
    QVERIFY2(legend->geometry().width() >= legend->effectiveSizeHint(Qt::PreferredSize).width(),
             "the legend's names are elided");
    QVERIFY(legend->geometry().height() >= legend->effectiveSizeHint(Qt::PreferredSize).height());
    QVERIFY(chart->rect().contains(legend->geometry()));
    auto* axisX = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    const QFontMetricsF metrics(axisX->labelsFont());
    const qreal step = chart->plotArea().width() / (axisX->tickCount() - 1);
    for (const qreal value : {axisX->min(), axisX->max()})
      QVERIFY(metrics.horizontalAdvance(QLocale(QLocale::Russian).toString(value, 'f', 2)) < step);
    QVERIFY(metrics.horizontalAdvance(axisX->titleText()) < chart->plotArea().width());
  }

  // The point under the pointer is named: a security, a portfolio; a new run clears the line.
  void HoverNamesThePointAndANewRunClearsIt() {
    AnalysisWindow window;
    window.ShowAnalysis(Securities(3, 0.1L));
    QXYSeries* securities = Series(window.Chart(), "securitySeries");
    emit securities->hovered(securities->at(0), true);
    QVERIFY2(
        window.Pointer()->text().startsWith(QStringLiteral("Бумага «Первая»: доходность 0.08")),
        qPrintable(window.Pointer()->text()));
    QXYSeries* run = Series(window.Chart(), "runSeries");
    emit run->hovered(run->at(0), true);
    QVERIFY2(window.Pointer()->text().startsWith(QStringLiteral("Портфель цели: доходность 0.1")),
             qPrintable(window.Pointer()->text()));
    window.ShowAnalysis(Securities(3, 0.09L));
    QVERIFY(window.Pointer()->text().isEmpty());
  }
};

QTEST_MAIN(AnalysisChartTest)
#include "AnalysisChartTest.moc"
