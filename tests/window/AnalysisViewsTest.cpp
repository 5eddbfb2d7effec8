// The analysis window's views «Состав по границе» and «Вклад в риск»: the drawn bands and
// bars read back against hand-solved numbers, the views following each run, the grouping of
// many securities as «Прочие», hovering, the table's contribution columns and the export.
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>

#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/CompositionView.h"
#include "app/analysis/ContributionView.h"
#include "calc/LongOnlyFrontier.h"
#include "support/AnalysisRun.h"

using namespace kelvora;

namespace {

void AddLongOnly(AnalysisData& data) {
  LongOnlySolver solver(static_cast<std::uint32_t>(data.count), data.returns, data.cov);
  for (const CornerPortfolio* c : solver.Solve(std::atomic<bool>{false}).ByReturn())
    data.longOnlyCorners.push_back({c->ret, c->risk, c->weights});
  const LongOnlyPortfolio p = solver.PortfolioAt(data.target);
  if (p.status == LongOnlyStatus::Solved)
    data.longOnlyAtTarget = LongOnlyCornerPoint{p.ret, p.risk, p.weights};
}

// V = diag(1/16, 1/4), m = (1/8, 1/4): the long-only corners are (1, 0) at 0.125, the
// minimum-variance (0.8, 0.2) at 0.15 and (0, 1) at 0.25; at 0.2 both answers are (0.4, 0.6),
// V w = (0.025, 0.15), w'V w = 0.1: 10 % and 90 % of the variance.
AnalysisData TwoSecurities(Extended target) {
  AnalysisData data;
  data.count = 2;
  data.names = {"Альфа", ""};
  data.returns = {0.125L, 0.25L};
  data.cov = {0.0625L, 0, 0, 0.25L};
  data.target = target;
  data.targetText = "цель";
  data.run = testing::SolveAnalysisData(data);
  AddLongOnly(data);
  return data;
}

// A factor model of n securities.
AnalysisData Many(int n) {
  std::mt19937 random(7);
  std::normal_distribution<double> factor(0.0, 0.1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> b(static_cast<std::size_t>(n) * 2);
  for (double& x : b) x = factor(random);
  AnalysisData data;
  data.count = n;
  data.cov.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      long double v =
          b[static_cast<std::size_t>(i) * 2] * b[static_cast<std::size_t>(j) * 2] +
          b[static_cast<std::size_t>(i) * 2 + 1] * b[static_cast<std::size_t>(j) * 2 + 1];
      if (i == j) v += 0.01L + 0.03L * unit(random);
      data.cov[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
               static_cast<std::size_t>(j)] = v;
    }
    data.returns.push_back(0.05L + 0.2L * unit(random));
    data.names.push_back("Бумага " + std::to_string(i + 1));
  }
  data.target = 0.15L;
  data.targetText = "0.15";
  data.run = testing::SolveAnalysisData(data);
  AddLongOnly(data);
  return data;
}

template <typename T>
T* Named(const QChart* chart, const QString& name) {
  for (QAbstractSeries* s : chart->series())
    if (s->objectName() == name) return qobject_cast<T*>(s);
  return nullptr;
}

}  // namespace

class AnalysisViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { setenv("LC_ALL", "C", 1); }

  // Long-only bands: Альфа at the bottom, security 2 above it; the top edge is 1 and the
  // corners sit on it.
  void CompositionBandsAreTheWeights() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    QTRY_VERIFY(!window.ViewsPending());
    const QChart* chart = window.Composition()->Chart();
    auto* first = Named<QAreaSeries>(chart, QStringLiteral("composition0"));
    auto* second = Named<QAreaSeries>(chart, QStringLiteral("composition1"));
    QVERIFY(first != nullptr && second != nullptr);
    QCOMPARE(first->name(), QStringLiteral("Альфа"));
    const QList<QPointF> bottom = first->upperSeries()->points();
    const QList<QPointF> top = second->upperSeries()->points();
    QCOMPARE(bottom.size(), top.size());
    for (qsizetype k = 0; k < bottom.size(); ++k) {
      const double e = bottom[k].x();
      // Hand-solved: (1, 0) -> (0.8, 0.2) on [0.125, 0.15], (0.8, 0.2) -> (0, 1) on [0.15, 0.25].
      const double alpha = e <= 0.15 ? 1 - 8 * (e - 0.125) : 0.8 * (0.25 - e) / 0.1;
      QVERIFY2(std::fabs(bottom[k].y() - alpha) < 1e-12, qPrintable(QString::number(e)));
      QVERIFY(std::fabs(top[k].y() - 1) < 1e-15);
    }
    const QList<QPointF> corners =
        Named<QScatterSeries>(chart, QStringLiteral("compositionCorners"))->points();
    QCOMPARE(corners.size(), 3);
    QCOMPARE(corners[1].x(), 0.15);
    for (const QPointF& c : corners) QVERIFY(std::fabs(c.y() - 1) < 1e-15);
    QCOMPARE(Named<QLineSeries>(chart, QStringLiteral("compositionTarget"))->points().value(0).x(),
             0.2);
    // Hovering inside a band names it: at 0.2 the weights are (0.4, 0.6).
    QCOMPARE(window.Composition()->HoverText(0.2, 0.2),
             QStringLiteral("Доходность 0.2: Альфа, вес 0.4"));
    QVERIFY(window.Composition()->HoverText(0.2, 0.7).startsWith(
        QStringLiteral("Доходность 0.2: 2, вес 0.6")));
    QVERIFY(window.Composition()->HoverText(0.2, 1.5).isEmpty());
  }

  // Without bounds at 0.3 the first security is sold short: its band runs below zero, and the
  // target line follows the next run.
  void CompositionFollowsTheRunAndShortsStackDown() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    QTRY_VERIFY(!window.ViewsPending());
    window.Composition()->Answer()->setCurrentIndex(0);
    window.ShowAnalysis(TwoSecurities(0.3L));
    QTRY_VERIFY(!window.ViewsPending());
    const QChart* chart = window.Composition()->Chart();
    QCOMPARE(Named<QLineSeries>(chart, QStringLiteral("compositionTarget"))->points().value(0).x(),
             0.3);
    // Security 2 reaches 1.4 and goes first, at the bottom; Альфа's short side is the only one.
    QVERIFY(Named<QAreaSeries>(chart, QStringLiteral("composition0short")) == nullptr);
    auto* shortBand = Named<QAreaSeries>(chart, QStringLiteral("composition1short"));
    QVERIFY(shortBand != nullptr);
    QCOMPARE(shortBand->name(), QStringLiteral("Альфа"));
    // w(E) = (2 - 8E, -1 + 8E): at 0.3, -0.4 below zero.
    const QList<QPointF> lower = shortBand->lowerSeries()->points();
    QVERIFY(std::fabs(lower.back().x() - 0.3) < 1e-15);
    QVERIFY(std::fabs(lower.back().y() + 0.4) < 1e-12);
  }

  void ContributionBarsAndColumns() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    QTRY_VERIFY(!window.ViewsPending());
    ContributionView* view = window.Contribution();
    QCOMPARE(view->Categories(), (QStringList{QStringLiteral("2"), QStringLiteral("Альфа")}));
    auto* bars = Named<QHorizontalBarSeries>(view->Chart(), QStringLiteral("contributionBars"));
    QVERIFY(bars != nullptr);
    // Bottom up: Альфа, then 2; weights 40 % and 60 %, shares 10 % and 90 %.
    QCOMPARE(bars->barSets()[0]->at(0), 40.0);
    QCOMPARE(bars->barSets()[0]->at(1), 60.0);
    QVERIFY(std::fabs(bars->barSets()[1]->at(0) - 10) < 1e-12);
    QVERIFY(std::fabs(bars->barSets()[1]->at(1) - 90) < 1e-12);
    QCOMPARE(view->HoverText(0), QStringLiteral("2: вес 0.6, вклад в риск 0.2846049894 (90 % "
                                                "риска), предельный риск 0.474341649"));
    // sigma = sqrt(0.1); (0.4 * 0.25 + 0.6 * 0.5) / sigma; 1 / (0.16 + 0.36).
    QCOMPARE(view->Summary()->text(),
             QStringLiteral("Риск 0.316227766, сумма вкладов 0.316227766; коэффициент "
                            "диверсификации 1.264911064, эффективное число бумаг 1.923076923"));
    // The table's contribution columns: w (V w) / sigma = 0.01 / sqrt(0.1), 0.09 / sqrt(0.1).
    QTableWidget* table = window.Table();
    QCOMPARE(table->columnCount(), 7);
    for (const int column : {5, 6}) {
      QCOMPARE(table->item(0, column)->text(), QStringLiteral("0.0316227766"));
      QCOMPARE(table->item(1, column)->text(), QStringLiteral("0.2846049894"));
    }
  }

  // Thirty securities: twelve bands and fifteen bars by name, the rest as «Прочие».
  void ManySecuritiesGroupTheSmallest() {
    AnalysisWindow window;
    window.ShowAnalysis(Many(30));
    QTRY_VERIFY(!window.ViewsPending());
    const QStringList categories = window.Contribution()->Categories();
    QCOMPARE(categories.size(), 16);
    QCOMPARE(categories.back(), QStringLiteral("Прочие"));
    QVERIFY(window.Contribution()->HoverText(15).contains(QStringLiteral("бумаг: 15")));
    const QChart* chart = window.Composition()->Chart();
    QVERIFY(Named<QAreaSeries>(chart, QStringLiteral("composition12")) != nullptr);
    QCOMPARE(Named<QAreaSeries>(chart, QStringLiteral("composition12"))->name(),
             QStringLiteral("Прочие"));
    QVERIFY(Named<QAreaSeries>(chart, QStringLiteral("composition13")) == nullptr);
    // The long-only bands stack to one everywhere.
    for (const QPointF& p :
         Named<QAreaSeries>(chart, QStringLiteral("composition12"))->upperSeries()->points())
      QVERIFY(std::fabs(p.y() - 1) < 1e-12);
  }

  // «Сохранить график…» saves the tab shown: PNG, SVG, and the numbers as CSV.
  void EachTabExports() {
    AnalysisWindow window;
    window.resize(800, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ShowAnalysis(TwoSecurities(0.2L));
    QTRY_VERIFY(!window.ViewsPending());
    QTemporaryDir dir;
    for (const int tab : {1, 2}) {
      window.Tabs()->setCurrentIndex(tab);
      const QString base = dir.filePath(QStringLiteral("view%1").arg(tab));
      QVERIFY(window.SaveChart(base + QStringLiteral(".png")));
      QVERIFY(!QImage(base + QStringLiteral(".png")).isNull());
      QVERIFY(window.SaveChart(base + QStringLiteral(".svg")));
      QVERIFY(QSvgRenderer(base + QStringLiteral(".svg")).isValid());
      QVERIFY(window.SaveChart(base + QStringLiteral(".csv")));
    }
    QFile composition(dir.filePath(QStringLiteral("view1.csv")));
    QVERIFY(composition.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(composition.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("Доходность;Угловой портфель;Альфа;2"));
    QCOMPARE(lines.value(1), QStringLiteral("0.125;да;1;0"));
    QVERIFY(lines.contains(QStringLiteral("0.15;да;0.8;0.2")));
    QFile bars(dir.filePath(QStringLiteral("view2.csv")));
    QVERIFY(bars.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(bars.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(rows.value(1), QStringLiteral("2;0.6;0.474341649;0.2846049894;90"));
  }
};

QTEST_MAIN(AnalysisViewsTest)
#include "AnalysisViewsTest.moc"
