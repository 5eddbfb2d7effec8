// The analysis window: the chart's series read back against the closed form, the marked
// points, the long-only curve through its corners, the table, and the export.
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/analysis/AnalysisWindow.h"
#include "calc/EfficientFrontier.h"
#include "platform/FloatConvert.h"
#include "qtplatform/UserSettings.h"
#include "support/ModalAnswer.h"
#include "support/ScreenReader.h"

using namespace kelvora;

namespace {

// Two securities, V = diag(1/16, 1/4), m = (1/8, 1/4): A = 20, B = 3, C = 1/2, D = 1, so the
// minimum-variance portfolio is (0.8, 0.2) at return 0.15, risk 1/sqrt(20).
AnalysisData TwoSecurities(Extended target) {
  // The data is built twice: once as the window's own input (names, returns, covariance, target)
  // and once as the solver's storage, so the run the window shows is the closed form's answer at
  // that target.
  AnalysisData data;
  data.count = 2;
  // The second name is left empty, and the table then labels that row with the security's number,
  // «2», as GuidanceFindingsAndTable checks.
  data.names = {"Альфа", ""};
  data.returns = {0.125L, 0.25L};
  // A flat 2×2 covariance, read back through data.V(i, j) in the loop below; with zero
  // off-diagonal entries, the order of the four entries cannot change the result.
  data.cov = {0.0625L, 0, 0, 0.25L};
  data.target = target;
  data.targetText = "цель";
  // Scratch storage sized for two securities; the loop below fills its returns and cov from data,
  // so SolveClosedForm sees the same numbers the window gets.
  ClosedFormBuffers buffers(2);
  ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < 2; ++i) {
    s.returns[i] = data.returns[i];
    for (std::uint32_t j = 0; j < 2; ++j)
      s.cov[i][j] = data.V(static_cast<int>(i), static_cast<int>(j));
  }
  // The stop flag is held false for the whole solve.
  const std::atomic<bool> stop{false};
  // At target 0.2 the run gives w = (0.4, 0.6), since 0.4·0.125 + 0.6·0.25 = 0.2, with risk
  // sqrt(0.1); at 0.3 the first weight becomes -0.4.
  data.run = SolveClosedForm(s, target, stop);
  // Long-only corners by hand: every weight of this frontier lies in [0, 1].
  data.longOnlyCorners = {
      {0.125L, 0.25L, {1, 0}}, {0.15L, 1 / std::sqrt(20.0L), {0.8L, 0.2L}}, {0.25L, 0.5L, {0, 1}}};
  data.longOnlyAtTarget = LongOnlyCornerPoint{target, data.run.risk, data.run.weights};
  data.findings = {"Находка 1"};
  return data;
}

// Looks a series up by its objectName, and yields nullptr when no series has that name or when it
// is not an XY series.
QXYSeries* Series(const QChart* chart, const char* name) {
  for (QAbstractSeries* s : chart->series())
    if (s->objectName() == QLatin1String(name)) return qobject_cast<QXYSeries*>(s);
  return nullptr;
}

// The chart plots risk on x and return on y, so a point is on the frontier when x² equals the
// frontier's variance at return y; for example, the vertex (1/sqrt(20), 0.15) gives x² = 0.05.
bool OnCurve(const UnconstrainedFrontier& f, const QPointF& p) {
  const double expected = static_cast<double>(f.Variance(static_cast<Extended>(p.y())));
  // The tolerance is relative to the expected variance, so points far up either branch, with
  // larger variances, get a proportionally wider bound.
  return std::fabs(p.x() * p.x() - expected) <= 1e-12 * expected;
}

}  // namespace

class AnalysisWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A C locale makes the window write numbers with a point, which the table and CSV checks below
    // ("0.125", "-0.4", "0.6") expect; it is set before any window is created.
    setenv("LC_ALL", "C", 1);
    // Test mode points QStandardPaths at test locations, keeping the folder remembered by the
    // export test out of the user's real standard locations.
    QStandardPaths::setTestModeEnabled(true);
  }

  void FrontierPointsLieOnTheClosedForm() {
    AnalysisWindow window;
    // Target 0.2 is above the vertex return 0.15, so the run point lies on the efficient branch.
    const AnalysisData data = TwoSecurities(0.2L);
    window.ShowAnalysis(data);
    // The frontier is rebuilt from the run's sums, independently of how the window sampled the
    // curve.
    const UnconstrainedFrontier f(data.run.sums);
    for (const char* name : {"efficientSeries", "inefficientSeries"}) {
      QXYSeries* series = Series(window.Chart(), name);
      QVERIFY(series != nullptr);
      // Each branch needs at least 100 samples, and every one of them is checked against the
      // closed form.
      QVERIFY(series->count() >= 100);
      for (const QPointF& p : series->points()) QVERIFY2(OnCurve(f, p), name);
    }
    // The upper branch rises from the vertex, the lower one falls.
    QVERIFY(Series(window.Chart(), "efficientSeries")->points().back().y() > 0.15);
    QVERIFY(Series(window.Chart(), "inefficientSeries")->points().back().y() < 0.15);
  }

  void MarkedPointsAreWhereTheNumbersSay() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    // QList::value(0) yields a default point on an empty series, so a missing vertex fails the
    // comparison rather than indexing out of range.
    const QPointF vertex = Series(window.Chart(), "minVarianceSeries")->points().value(0);
    QCOMPARE(vertex.y(), 0.15);
    QVERIFY(std::fabs(vertex.x() - 1 / std::sqrt(20.0)) < 1e-15);
    const QList<QPointF> securities = Series(window.Chart(), "securitySeries")->points();
    // Each security is plotted at (square root of its variance, its return): sqrt(1/16) = 0.25
    // with 0.125, and sqrt(1/4) = 0.5 with 0.25.
    QCOMPARE(securities, (QList<QPointF>{{0.25, 0.125}, {0.5, 0.25}}));
    const QPointF run = Series(window.Chart(), "runSeries")->points().value(0);
    QCOMPARE(run.y(), 0.2);
    // w = (0.4, 0.6): variance 0.16 / 16 + 0.36 / 4 = 0.1.
    QVERIFY(std::fabs(run.x() - std::sqrt(0.1)) < 1e-15);
  }

  void LongOnlyCurvePassesThroughItsCorners() {
    AnalysisWindow window;
    const AnalysisData data = TwoSecurities(0.2L);
    window.ShowAnalysis(data);
    // Corners hold (return, risk, weights) while chart points are (risk, return), and contains()
    // compares exactly, so each corner must appear with the very values converted to double.
    const QList<QPointF> curve = Series(window.Chart(), "longOnlySeries")->points();
    for (const LongOnlyCornerPoint& corner : data.longOnlyCorners) {
      const QPointF at(static_cast<double>(corner.risk), static_cast<double>(corner.ret));
      QVERIFY(curve.contains(at));
    }
    // Here no weight meets a bound, so between corners it is the unconstrained curve.
    const UnconstrainedFrontier f(data.run.sums);
    for (const QPointF& p : curve) QVERIFY(OnCurve(f, p));
    // The curve ends at the single-security corners: everything in the first security at return
    // 0.125, everything in the second at 0.25.
    QCOMPARE(curve.front().y(), 0.125);
    QCOMPARE(curve.back().y(), 0.25);
  }

  // A refined answer and a riskless one say so after the sentence on the target, which stays.
  void GuidanceCarriesTheRunsNotes() {
    AnalysisWindow window;
    // Target 0.14 lies below the vertex return 0.15, which the target sentence reports as «ниже
    // неё».
    AnalysisData data = TwoSecurities(0.14L);
    window.ShowAnalysis(data);
    QVERIFY(!window.Guidance()->text().contains(QStringLiteral("Ответ уточнён")));
    // The run's flags are set by hand after a plain first show; miss.sum is the number the refined
    // note prints, -0.5 here.
    data.run.refined = true;
    data.run.miss.sum = -0.5L;
    data.run.miss.target = 0.25L;
    data.run.riskless = true;
    window.ShowAnalysis(data);
    const QString text = window.Guidance()->text();
    QVERIFY(text.contains(QStringLiteral("ниже неё")));
    QVERIFY2(text.contains(QStringLiteral("Ответ уточнён: у решения исключением сумма весов "
                                          "отличалась от 1 на -0.5")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("допускает безрисковый портфель")));
  }

  void GuidanceFindingsAndTable() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.14L));
    QVERIFY(window.Guidance()->text().contains(QStringLiteral("ниже неё")));
    QCOMPARE(window.Findings()->text(), QStringLiteral("Находка 1"));
    QTableWidget* table = window.Table();
    // Two security rows plus three more; the row after the securities is the minimum-risk
    // portfolio, at return 0.15.
    QCOMPARE(table->rowCount(), 2 + 3);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Альфа"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0.125"));
    // Column 2 holds risk: sqrt(0.25) = 0.5 for the second security.
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("0.5"));
    // Weights are numbers even outside 0..1: at 0.3 the first weight is -0.4.
    window.ShowAnalysis(TwoSecurities(0.3L));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("-0.4"));
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("Портфель минимального риска"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("0.15"));
  }

  // The labels that show values are read by their text, with what they are as description.
  void ValueLabelsAreReadByTheirText() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.14L));
    // Each value label is paired with the description a screen reader should give after its text;
    // pointerLabel is looked up by its object name.
    const std::vector<std::pair<QLabel*, QString>> labels = {
        {window.Guidance(), QStringLiteral("Пояснение к цели")},
        {window.Findings(), QStringLiteral("Проверка ковариационной матрицы")},
        {window.findChild<QLabel*>(QStringLiteral("pointerLabel")),
         QStringLiteral("Точка под указателем")},
        {window.Status(), QStringLiteral("Состояние анализа")},
    };
    for (const auto& [label, role] : labels) {
      QVERIFY(label != nullptr);
      QCOMPARE(testing::ScreenReaderReads(label), QStringList({label->text(), role}));
    }
    // Guidance must hold text, so the read-back above is not a comparison of empty strings.
    QVERIFY(!window.Guidance()->text().isEmpty());
  }

  // Both exports start in the folder any file dialog of the program used last, and leave the
  // folder they saved in for the next one.
  void ExportDialogsStartInTheFolderUsedLast() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    QTemporaryDir first;
    QTemporaryDir second;
    // Seeds the shared last folder with the first directory by naming a file inside it.
    RememberFolder(first.filePath(QStringLiteral("problem.csv")));
    struct Export {
      const char* button;
      QString file;
      QString startsIn;
    };
    // The chart export must start in first and saves into second, so the table export that follows
    // must start in second.
    const std::vector<Export> exports = {
        {"saveChartButton", second.filePath(QStringLiteral("chart.png")), first.path()},
        {"saveTableButton", second.filePath(QStringLiteral("table.csv")), second.path()},
    };
    for (const Export& e : exports) {
      QString startedIn;
      // Answers the file dialog from inside its modal run: it records where the dialog opened,
      // types the full target path into the file-name field and accepts.
      const testing::ModalAnswer<QFileDialog> answer([&](QFileDialog* files) {
        startedIn = files->directory().absolutePath();
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(e.file);
        static_cast<QDialog*>(files)->accept();
      });
      window.findChild<QPushButton*>(QLatin1String(e.button))->click();
      // Both sides go through QDir::absolutePath so that different spellings of the same folder
      // compare equal.
      QCOMPARE(startedIn, QDir(e.startsIn).absolutePath());
      QVERIFY(QFile::exists(e.file));
    }
    QCOMPARE(QDir(LastFolder()).absolutePath(), QDir(second.path()).absolutePath());
  }

  // Esc closes the window from whichever control has the focus, as it closes a dialog.
  void EscapeClosesTheWindow_data() {
    QTest::addColumn<bool>("inField");
    QTest::newRow("the window's first control") << false;
    QTest::newRow("a text field") << true;
  }
  void EscapeClosesTheWindow() {
    QFETCH(bool, inField);
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Without a text field, the key goes to whichever widget Qt focused on activation, or to the
    // window itself if none.
    QWidget* focus = &window;
    if (inField) {
      // The last visible, enabled line edit wins, and the check below requires the window to have
      // one.
      for (QLineEdit* field : window.findChildren<QLineEdit*>())
        if (field->isVisible() && field->isEnabled()) focus = field;
      QVERIFY(focus != &window);
      focus->setFocus();
    } else if (QApplication::focusWidget() != nullptr) {
      focus = QApplication::focusWidget();
    }
    QTest::keyClick(focus, Qt::Key_Escape);
    // Polled, because the close may be processed after the key click returns.
    QTRY_VERIFY(!window.isVisible());
  }

  void StoppedRunKeepsTheLastResult() {
    AnalysisWindow window;
    window.ShowAnalysis(TwoSecurities(0.2L));
    const int points = Series(window.Chart(), "efficientSeries")->count();
    // Ending a run with a message only updates the status; the drawn curves keep their points.
    window.ShowRunEnded(QStringLiteral("Расчёт прерван."));
    QVERIFY(window.Status()->text().startsWith(QStringLiteral("Расчёт прерван.")));
    QCOMPARE(Series(window.Chart(), "efficientSeries")->count(), points);
  }

  void ExportsLoadAgain() {
    AnalysisWindow window;
    // The window is shown at a fixed size so the chart has real dimensions to render into the PNG
    // and SVG.
    window.resize(700, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ShowAnalysis(TwoSecurities(0.2L));
    // The contribution columns arrive from the views' thread.
    QTRY_VERIFY(!window.ViewsPending());
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    const QString csv = dir.filePath(QStringLiteral("table.csv"));
    QVERIFY(window.SaveChart(png));
    QVERIFY(window.SaveChart(svg));
    QVERIFY(window.SaveTable(csv));
    QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(QSvgRenderer(svg).isValid());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lines end with CRLF and fields split on ';', giving seven columns in the header.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0).split(QLatin1Char(';')).size(), 7);
    // Every number of the security rows reads back with the locale's separator.
    for (int row = 1; row <= 2; ++row) {
      const QStringList fields = lines.value(row).split(QLatin1Char(';'));
      for (int c = 1; c < 7; ++c) StrToFloat(fields.value(c).toStdString());
    }
    // Row 2, column 3 is the second security's weight at target 0.2, which is 0.6.
    QCOMPARE(lines.value(2).split(QLatin1Char(';')).value(3), QStringLiteral("0.6"));
    // Saving into a folder that does not exist returns false and leaves no file there.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/x.csv"))) &&
            !window.SaveTable(dir.filePath(QStringLiteral("missing/x.csv"))));
  }
};

QTEST_MAIN(AnalysisWindowTest)
#include "AnalysisWindowTest.moc"
