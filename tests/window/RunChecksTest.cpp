// What a run adds around the calculation: the covariance diagnosis before it (a warning
// that can stop the run) and the analysis window that follows every run.

#include <QChart>
#include <QLabel>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "ExampleInWindow.h"
#include "WindowFixture.h"
#include "app/analysis/AnalysisWindow.h"
#include "platform/FloatConvert.h"
#include "qtplatform/Edit.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/RecordingReporter.h"

namespace kelvora {
namespace {

using testing::EnterExample;
using testing::IsIdle;
using testing::Sep;
using testing::TRecordingReporter;
using testing::Weights;

// Securities 1 and 2 have correlation 2: their difference has a negative variance.
constexpr const char* kNotPositiveDefinite[3][3] = {
    {"1", "2", "0"}, {"2", "1", "0"}, {"0", "0", "1"}};
// Invertible, but the first pivot is zero: the solver finds no solution.
constexpr const char* kZeroPivot[3][3] = {
    {"0", "0.01", "0"}, {"0.01", "0.04", "0"}, {"0", "0", "0.09"}};

}  // namespace

class RunChecksTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    FSynchronizer = std::make_unique<TQtSynchronizer>();
  }
  void init() {
    FBoxes = TRecordingReporter();
    FWindow = testing::ShowMainWindow({&FBoxes, {}});
    QVERIFY(FWindow);
  }
  void cleanup() { testing::DestroyMainWindow(FWindow); }

  void cleanMatrixRunsWithoutAWarning() {
    TfrmMain& w = *FWindow;
    EnterExample(w, Sep("0.15"));
    QTest::mouseClick(w.btnGo, Qt::LeftButton);
    QTRY_VERIFY(IsIdle(w));
    QVERIFY(FBoxes.warnings.empty());
    QCOMPARE(w.stMinRisk->text(), Sep(testing::example::kRisk));
  }

  void findingsAskFirstAndCancelChangesNothing() {
    TfrmMain& w = *FWindow;
    EnterExample(w, Sep("0.15"), kNotPositiveDefinite);
    const QStringList weightsBefore = Weights(w);
    const QString riskBefore = w.stMinRisk->text();
    FBoxes.proceedAnswer = false;
    QTest::mouseClick(w.btnGo, Qt::LeftButton);
    QCOMPARE(FBoxes.warnings.size(), 1u);
    QCOMPARE(FBoxes.warnings[0].caption, std::string("Проверка ковариационной матрицы"));
    const QString text = QString::fromStdString(FBoxes.warnings[0].text);
    QVERIFY2(text.contains(QStringLiteral("отрицательную дисперсию")), qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("[Вычислить всё равно|Отмена]")));
    QVERIFY(IsIdle(w));
    QCOMPARE(Weights(w), weightsBefore);
    QCOMPARE(w.stMinRisk->text(), riskBefore);

    // «Вычислить всё равно» runs as before the check existed.
    FBoxes.proceedAnswer = true;
    QTest::mouseClick(w.btnGo, Qt::LeftButton);
    QTRY_VERIFY(IsIdle(w));
    QCOMPARE(FBoxes.warnings.size(), 2u);
    QVERIFY(Weights(w) != weightsBefore);
  }

  void analysisWindowFollowsTheRuns() {
    TfrmMain& w = *FWindow;
    auto* button = qobject_cast<QToolButton*>(w.btnAnalysis);
    QVERIFY(button != nullptr);
    QCOMPARE(button->objectName(), QStringLiteral("btnAnalysis"));
    QVERIFY(!button->accessibleName().isEmpty());
    QVERIFY(button->toolTip().contains(QStringLiteral("F3")));
    QTest::keyClick(&w, Qt::Key_F3);
    QVERIFY(w.Analysis() != nullptr && w.Analysis()->isVisible());

    EnterExample(w, Sep("0.15"));
    QTest::mouseClick(w.btnGo, Qt::LeftButton);
    QTRY_VERIFY(IsIdle(w));
    const AnalysisCurves& curves = w.Analysis()->Curves();
    QVERIFY(curves.run.has_value());
    QCOMPARE(static_cast<double>(curves.run->ret), 0.15);
    QCOMPARE(Sep(ResultText(curves.run->risk).c_str()), Sep(testing::example::kRisk));
    QVERIFY(!curves.efficient.empty());
    // The long-only frontier spans the returns 0.1 to 0.2; the target 0.15 lies on it, never
    // below the unconstrained risk.
    QVERIFY(curves.longOnly.size() >= 2);
    QCOMPARE(static_cast<double>(curves.longOnly.front().ret), 0.1);
    QCOMPARE(static_cast<double>(curves.longOnly.back().ret), 0.2);
    QVERIFY(curves.longOnlyTarget.has_value());
    QVERIFY(curves.longOnlyTarget->risk >= curves.run->risk * (1 - 1e-15L));

    // A run without a result leaves the last one shown and says so.
    EnterExample(w, Sep("0.15"), kZeroPivot);
    QTest::mouseClick(w.btnGo, Qt::LeftButton);
    QTRY_VERIFY(IsIdle(w));
    QVERIFY(w.Analysis()->Status()->text().startsWith(QStringLiteral("Расчёт не дал результата.")));
    QCOMPARE(static_cast<double>(w.Analysis()->Curves().run->ret), 0.15);
  }

  void equalReturnsOffTheirCommonReturnSayWhy() {
    TfrmMain& w = *FWindow;
    EnterExample(w, Sep("0.15"));
    for (int r = 1; r <= 3; ++r) w.veEffect->SetCells(1, r, Sep("0.10000"));
    QTest::mouseClick(w.btnGo, Qt::LeftButton);
    QTRY_VERIFY(IsIdle(w));
    QCOMPARE(FBoxes.messages.size(), 1u);
    QCOMPARE(QString::fromStdString(FBoxes.messages[0].text),
             Sep("Ожидаемые доходности всех бумаг равны 0.1: доходность портфеля 0.15 "
                 "недостижима"));
    // At their common return the answer is the minimum-variance portfolio.
    w.edEE->setText(Sep("0.1"));
    QTest::mouseClick(w.btnGo, Qt::LeftButton);
    QTRY_VERIFY(IsIdle(w));
    QCOMPARE(FBoxes.messages.size(), 1u);
    QVERIFY(!w.stMinRisk->text().isEmpty());
  }

 private:
  static std::string ResultText(Extended value) {
    return FloatToStrF(value, TFloatFormat::ffGeneral, 10, 0, '.');
  }

  std::unique_ptr<TQtSynchronizer> FSynchronizer;
  std::unique_ptr<TfrmMain> FWindow;
  TRecordingReporter FBoxes;
};

}  // namespace kelvora

QTEST_MAIN(kelvora::RunChecksTest)
#include "RunChecksTest.moc"
