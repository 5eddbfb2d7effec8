// The run control on the real window: starting, stopping and finishing a calculation, the
// state of the controls in between, and the boxes for inputs and runs that give no result.
// Held runs (HeldCalculator.h) pin a run at a known point; the worker's calls are served by
// the event loop that QTRY_* runs.

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "ExampleInWindow.h"
#include "HeldCalculator.h"
#include "RunNotice.h"
#include "WindowFixture.h"
#include "platform/DecimalSeparator.h"
#include "qtplatform/Animate.h"
#include "qtplatform/Edit.h"
#include "qtplatform/Hint.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/Resources.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StatusBar.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/KeyScript.h"
#include "support/LocaleOverride.h"

namespace kelvora {
namespace {

using testing::EnterExample;
using testing::IsIdle;
using testing::Sep;
using testing::TRecordingReporter;
using testing::Weights;

const QString kIdle = QStringLiteral("Остановлен");
const QString kRunning = QStringLiteral("Идут вычисления");
const std::string kErrorCaption = "Ошибка";
// The box names the cause the solver found: here a zero pivot.
const std::string kNoSolution =
    "Решение не найдено: при обращении ковариационной матрицы без перестановки строк "
    "ведущий элемент стал равен нулю (матрица вырождена или на её диагонали стоит ноль)";

// The three-security example, with '.' for the separator; Sep() swaps it for the locale's.
using testing::example::kCovariance;
using testing::example::kReturns;
using testing::example::kRisk;
using testing::example::kWeights;

QStringList ExampleWeights() {
  QStringList texts;
  for (const char* weight : kWeights) texts << Sep(weight);
  return texts;
}

bool Editing(const TStringGrid& grid) {
  return grid.Options().testFlag(goEditing);
}

// What btnGo shows for a glyph resource in its current enabled state.
QImage GlyphAsShown(const QString& resource, bool enabled) {
  TSpeedButton button;
  button.SetGlyph(LoadBitmapResource(resource), 2);
  button.setEnabled(enabled);
  return button.CurrentGlyph().toImage();
}

enum class TLook { Idle, Running, Stopping };

// Every element of the window's run state, compared with the state's table.
void VerifyLook(const TfrmMain& w, TLook look) {
  const bool busy = look != TLook::Idle;
  const QString status = busy ? kRunning : kIdle;
  const bool goEnabled = look != TLook::Stopping;
  QCOMPARE(w.btnGo->isEnabled(), goEnabled);
  QCOMPARE(w.btnGo->CurrentGlyph().toImage(),
           GlyphAsShown(busy ? "bmpBtnStop" : "bmpBtnRun", goEnabled));
  QCOMPARE(w.btnClear->isEnabled(), !busy);
  QCOMPARE(w.btnImport->isEnabled(), !busy);
  QCOMPARE(w.btnOpen->isEnabled(), !busy);
  QCOMPARE(w.btnSave->isEnabled(), !busy);
  QCOMPARE(w.sePn->isEnabled(), !busy);
  QCOMPARE(w.edEE->isEnabled(), !busy);
  QCOMPARE(Editing(*w.sgCovTable), !busy);
  QCOMPARE(Editing(*w.veEffect), !busy);
  QCOMPARE(w.animCalc->Active(), busy);
  QCOMPARE(w.sbStatus->Panels(1)->Text(), status);
  QCOMPARE(Hint(w.animCalc), status);
  QCOMPARE(w.Calculator() != nullptr, busy);
  QVERIFY(w.btnDepend->Down());
}

}  // namespace

class RunControlTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void exampleRunShowsWeightsAndRiskAndEndsIdle_data();
  void exampleRunShowsWeightsAndRiskAndEndsIdle();
  void heldRunLocksInputsAndClosesOpenEditors();
  void stopKeepsEarlierResultsAndShowsNothing();
  void unreadableCellIsReportedOnceThenCorrectedRunGoes();
  void targetThatIsNotANumberIsReported_data();
  void targetThatIsNotANumberIsReported();
  void failedComputationIsReportedAndKeepsEarlierResults();
  void answerNoRefinementMeetsIsNoSolution();
  void runEndingInsideTheClickHandlerStillEndsIdle();
  void typedKeysUnderCommaLocaleGiveTheExample();
  void destroyingTheWindowDuringARunRunsNoHandler();
  void destroyingTheWindowAsARunEndsTouchesNoFreedRun();
  void closingTheProgramDuringARunExitsWithZero();

 private:
  void Click(TSpeedButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void RecreateWindow();
  TMainServices Services();
  // Makes the window's later runs held ones, at FGate, for the rest of the test.
  void HoldRuns() { FHoldRuns = true; }

  std::unique_ptr<TQtSynchronizer> FSynchronizer;
  std::unique_ptr<TfrmMain> FWindow;
  TRecordingReporter FBoxes;
  std::shared_ptr<testing::TSolveGate> FGate;
  bool FHoldRuns = false;
  std::optional<testing::TLocaleOverride> FSavedLocale;
};

void RunControlTest::initTestCase() {
  FSynchronizer = std::make_unique<TQtSynchronizer>();
}

TMainServices RunControlTest::Services() {
  return {&FBoxes,
          [this](ICellTable* cov, ICellTable* returns, ICellTable* weights, Extended target,
                 IMessageReporter* reporter) -> TPackageCalculator* {
            if (FHoldRuns) return testing::HeldRuns(FGate)(cov, returns, weights, target, reporter);
            return new TPackageCalculator(cov, returns, weights, target, reporter);
          }};
}

void RunControlTest::init() {
  FBoxes.messages.clear();
  FGate = std::make_shared<testing::TSolveGate>();
  FWindow = testing::ShowMainWindow(Services());
  QVERIFY(FWindow);
}

void RunControlTest::cleanup() {
  FGate->Open();  // no worker may stay held by a failed check
  testing::DestroyMainWindow(FWindow);
  FHoldRuns = false;
  FSavedLocale.reset();
}

void RunControlTest::RecreateWindow() {
  testing::DestroyMainWindow(FWindow);
  FWindow = testing::ShowMainWindow(Services());
  QVERIFY(FWindow);
}

void RunControlTest::exampleRunShowsWeightsAndRiskAndEndsIdle_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QStringList>("weights");
  QTest::addColumn<QString>("risk");
  QTest::newRow("target 0.15") << "0.15" << ExampleWeights() << Sep(kRisk);
  // Beyond the largest return the first security is sold short, the last overweighted.
  QTest::newRow("target 0.25") << "0.25"
                               << QStringList{"Исключить", Sep("0.7727272727"), "Исключить"}
                               << Sep("0.5516504163");
}

void RunControlTest::exampleRunShowsWeightsAndRiskAndEndsIdle() {
  QFETCH(QString, target);
  QFETCH(QStringList, weights);
  QFETCH(QString, risk);
  TfrmMain& w = *FWindow;
  VerifyLook(w, TLook::Idle);
  EnterExample(w, Sep(target.toUtf8().constData()));
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  QCOMPARE(Weights(w), weights);
  QCOMPARE(w.stMinRisk->text(), risk);
  VerifyLook(w, TLook::Idle);
  QVERIFY(FBoxes.messages.empty());
}

void RunControlTest::heldRunLocksInputsAndClosesOpenEditors() {
  TfrmMain& w = *FWindow;
  HoldRuns();
  EnterExample(w, Sep("0.15"));
  w.sgCovTable->SetCurrentCell(2, 1);
  w.sgCovTable->setFocus();
  w.sgCovTable->SetEditorMode(true);
  QVERIFY(w.sgCovTable->EditorMode());
  Click(w.btnGo);
  QTRY_COMPARE(FGate->Arrivals(), 1);
  VerifyLook(w, TLook::Running);
  QCOMPARE(w.Calculator()->Priority(), TThreadPriority::tpHigher);
  QVERIFY(!w.sgCovTable->EditorMode());
  QVERIFY(!w.veEffect->EditorMode());
  // Nothing is published before the worker has a result.
  QCOMPARE(w.stMinRisk->text(), QStringLiteral("0"));
  FGate->Open();
  QTRY_VERIFY(IsIdle(w));
  VerifyLook(w, TLook::Idle);
  QCOMPARE(Weights(w), ExampleWeights());
  QCOMPARE(w.stMinRisk->text(), Sep(kRisk));
}

void RunControlTest::stopKeepsEarlierResultsAndShowsNothing() {
  TfrmMain& w = *FWindow;
  EnterExample(w, Sep("0.15"));
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  HoldRuns();
  w.edEE->setText(Sep("0.18"));
  Click(w.btnGo);
  QTRY_COMPARE(FGate->Arrivals(), 1);
  Click(w.btnGo);  // stop
  VerifyLook(w, TLook::Stopping);
  QTRY_VERIFY(IsIdle(w));
  VerifyLook(w, TLook::Idle);
  QCOMPARE(Weights(w), ExampleWeights());
  QCOMPARE(w.stMinRisk->text(), Sep(kRisk));
  QVERIFY(FBoxes.messages.empty());
  // The status bar says that the weights on screen are not this run's, until the next run.
  QCOMPARE(w.sbStatus->Panels(1)->Text(), QStringLiteral("Остановлен"));
  QCOMPARE(w.sbStatus->Panels(2)->Text(), QString::fromUtf8(kRunStoppedNotice));
  FGate->Open();
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  QVERIFY(w.sbStatus->Panels(2)->Text().startsWith(QStringLiteral("Kelvora ")));
}

void RunControlTest::unreadableCellIsReportedOnceThenCorrectedRunGoes() {
  TfrmMain& w = *FWindow;
  EnterExample(w, Sep("0.15"));
  // Written under a separator the locale does not use: normalising cannot repair it.
  const QChar other = DecimalSeparator() == '.' ? QLatin1Char(',') : QLatin1Char('.');
  w.sgCovTable->SetCells(2, 1, QStringLiteral("0") + other + QStringLiteral("01000"));
  Click(w.btnGo);
  QCOMPARE(FBoxes.messages.size(), std::size_t{1});
  QCOMPARE(FBoxes.messages[0].caption, kErrorCaption);
  QCOMPARE(FBoxes.messages[0].text,
           std::string("Ошибка в ячейке 2, 1 матрицы или строке 2 таблицы доходностей"));
  VerifyLook(w, TLook::Idle);
  QCOMPARE(w.stMinRisk->text(), QStringLiteral("0"));

  w.sgCovTable->SetCells(2, 1, Sep("0.01000"));
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  QCOMPARE(Weights(w), ExampleWeights());
  QCOMPARE(w.stMinRisk->text(), Sep(kRisk));
  QCOMPARE(FBoxes.messages.size(), std::size_t{1});
}

void RunControlTest::targetThatIsNotANumberIsReported_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("message");
  QTest::newRow("empty") << ""
                         << "Доходность портфеля не задана";
  QTest::newRow("blanks") << "   "
                          << "Доходность портфеля не задана";
  // What a user types under a comma locale when the key filter lets the '.' through.
  QTest::newRow("other separator") << "0,15"
                                   << "Доходность портфеля «0,15» не является числом";
  QTest::newRow("letters") << "abc"
                           << "Доходность портфеля «abc» не является числом";
}

void RunControlTest::targetThatIsNotANumberIsReported() {
  QFETCH(QString, target);
  QFETCH(QString, message);
  TfrmMain& w = *FWindow;
  EnterExample(w, target);
  const QStringList weightsBefore = Weights(w);
  Click(w.btnGo);
  QCOMPARE(FBoxes.messages.size(), std::size_t{1});
  QCOMPARE(FBoxes.messages[0].caption, kErrorCaption);
  QCOMPARE(QString::fromStdString(FBoxes.messages[0].text), message);
  VerifyLook(w, TLook::Idle);
  QCOMPARE(Weights(w), weightsBefore);
  QCOMPARE(w.stMinRisk->text(), QStringLiteral("0"));
  QCOMPARE(w.edEE->text(), target);
}

void RunControlTest::failedComputationIsReportedAndKeepsEarlierResults() {
  TfrmMain& w = *FWindow;
  EnterExample(w, Sep("0.15"));
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  // A singular matrix: the inversion meets a zero pivot.
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) w.sgCovTable->SetCells(c, r, Sep("0.00000"));
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  QTRY_COMPARE(FBoxes.messages.size(), std::size_t{1});
  QCOMPARE(FBoxes.messages[0].caption, kErrorCaption);
  QCOMPARE(FBoxes.messages[0].text, kNoSolution);
  VerifyLook(w, TLook::Idle);
  QCOMPARE(Weights(w), ExampleWeights());
  QCOMPARE(w.stMinRisk->text(), Sep(kRisk));
}

// Security 3 is the mean of 1 and 2 in risk and in return: no answer meets its equations
// beyond one of many. «Нет решения» with the cause, and nothing of the run is shown.
void RunControlTest::answerNoRefinementMeetsIsNoSolution() {
  TfrmMain& w = *FWindow;
  EnterExample(w, Sep("0.15"));
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  const char* const dependent[3][3] = {
      {"0.04", "0.01", "0.025"}, {"0.01", "0.09", "0.05"}, {"0.025", "0.05", "0.0375"}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) w.sgCovTable->SetCells(c + 1, r + 1, Sep(dependent[c][r]));
  const char* const returns[3] = {"0.1", "0.2", "0.15"};
  for (int r = 0; r < 3; ++r) w.veEffect->SetCells(1, r + 1, Sep(returns[r]));
  w.edEE->setText(Sep("0.12"));
  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  QTRY_COMPARE(FBoxes.messages.size(), std::size_t{1});
  QCOMPARE(FBoxes.messages[0].caption, kErrorCaption);
  QVERIFY2(QString::fromStdString(FBoxes.messages[0].text)
               .startsWith(QStringLiteral("Нет решения: ковариационная матрица слишком близка к "
                                          "вырожденной для этой доходности: Бумаги 1, 2 и 3")),
           FBoxes.messages[0].text.c_str());
  VerifyLook(w, TLook::Idle);
  QCOMPARE(Weights(w), ExampleWeights());
  QCOMPARE(w.stMinRisk->text(), Sep(kRisk));
}

// Holds the click handler, once the calculator has started, until the worker's Solve is done:
// the finish is then already waiting when the handler locks the inputs.
class TWaitForSolveOnLock final : public QObject {
 public:
  explicit TWaitForSolveOnLock(testing::TSolveGate& gate) : gate_(gate) {}
  bool waited = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled()) {
      gate_.WaitForDeparture();
      waited = true;
    }
    return false;
  }

 private:
  testing::TSolveGate& gate_;
};

void RunControlTest::runEndingInsideTheClickHandlerStillEndsIdle() {
  TfrmMain& w = *FWindow;
  HoldRuns();
  FGate->Open();
  EnterExample(w, Sep("0.15"));
  TWaitForSolveOnLock waiter(*FGate);
  w.sePn->installEventFilter(&waiter);
  Click(w.btnGo);
  w.sePn->removeEventFilter(&waiter);
  QVERIFY(waiter.waited);
  QTRY_VERIFY(IsIdle(w));
  VerifyLook(w, TLook::Idle);
  QCOMPARE(Weights(w), ExampleWeights());
  QCOMPARE(w.stMinRisk->text(), Sep(kRisk));
}

void RunControlTest::typedKeysUnderCommaLocaleGiveTheExample() {
  FSavedLocale.emplace();
  testing::TLocaleOverride::Set("LC_ALL", "ru_RU.UTF-8");
  RecreateWindow();
  TfrmMain& w = *FWindow;
  QCOMPARE(w.ZeroText(), QStringLiteral("0,00000"));

  // Off-diagonal cells take a sign position first ("#0,00000"), diagonal ones do not.
  const auto typed = [](int c, int r) {
    const QString value = Sep(kCovariance[c][r]);
    return c == r ? value : QStringLiteral(" ") + value;
  };
  w.sgCovTable->setFocus();
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      w.sgCovTable->SetCurrentCell(c + 1, r + 1);
      testing::TypeKeys(nullptr, typed(c, r));
    }
  }
  w.veEffect->setFocus();
  for (int r = 0; r < 3; ++r) {
    w.veEffect->SetCurrentCell(1, r + 1);
    testing::TypeKeys(nullptr, QStringLiteral("0") + Sep(kReturns[r]));  // "00,00000"
  }
  testing::TypeKeys(nullptr, QStringLiteral("↹"));
  w.edEE->setFocus();
  w.edEE->selectAll();
  testing::TypeKeys(w.edEE, QStringLiteral("0,15"));
  QCOMPARE(w.edEE->text(), QStringLiteral("0,15"));
  QCOMPARE(w.sgCovTable->Cells(2, 3), QStringLiteral(" 0,02000"));

  Click(w.btnGo);
  QTRY_VERIFY(IsIdle(w));
  QVERIFY(FBoxes.messages.empty());
  QCOMPARE(Weights(w), (QStringList{"0,3409090909", "0,3181818182", "0,3409090909"}));
  QCOMPARE(w.stMinRisk->text(), QStringLiteral("0,1971386222"));

  // The same target typed with a point is not a number here: it is said so.
  w.edEE->setText(QStringLiteral("0.15"));
  Click(w.btnGo);
  QCOMPARE(FBoxes.messages.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(FBoxes.messages[0].text),
           QStringLiteral("Доходность портфеля «0.15» не является числом"));
  VerifyLook(w, TLook::Idle);
}

void RunControlTest::destroyingTheWindowDuringARunRunsNoHandler() {
  TfrmMain& w = *FWindow;
  HoldRuns();
  EnterExample(w, Sep("0.15"));
  Click(w.btnGo);
  QTRY_COMPARE(FGate->Arrivals(), 1);
  // Count every notification that would still reach the window.
  auto notified = std::make_shared<int>(0);
  TPackageCalculator* calculator = w.Calculator();
  for (TNotifyEvent* event : {&calculator->OnResult, &calculator->OnFinish}) {
    *event = [notified, inner = *event](TObject* sender) {
      ++*notified;
      inner(sender);
    };
  }
  // The destroy asks the stop, which releases the held worker; nothing else opens the gate.
  testing::DestroyMainWindow(FWindow);
  QCOMPARE(FGate->Departures(), 1);
  QCoreApplication::processEvents();
  QCOMPARE(*notified, 0);
  QVERIFY(FBoxes.messages.empty());
}

// The run has computed and waits for the window to take its result when the window is
// destroyed. Once the window no longer serves it, the worker frees its calculator at any
// moment; the window must not touch the calculator after that. The test makes the worst
// order certain: whenever the window has already let go of the run when its destroy handler
// runs, the handler waits until the worker has freed the calculator and ended.
void RunControlTest::destroyingTheWindowAsARunEndsTouchesNoFreedRun() {
  TfrmMain& w = *FWindow;
  HoldRuns();
  EnterExample(w, Sep("0.15"));
  Click(w.btnGo);
  QTRY_COMPARE(FGate->Arrivals(), 1);
  FGate->Open();
  FGate->WaitForDeparture();
  w.OnDestroy = [inner = w.OnDestroy](TObject* sender) {
    if (!Synchronizer::Serving()) Synchronizer::WaitForThreads();
    inner(sender);
  };
  testing::DestroyMainWindow(FWindow);
  QVERIFY(FBoxes.messages.empty());
}

void RunControlTest::closingTheProgramDuringARunExitsWithZero() {
  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(KELVORA_CLOSE_DURING_RUN_PROGRAM), {});
  QVERIFY(program.waitForStarted());
  // Only a guard against a hang: the program ends as soon as its window has closed.
  QVERIFY(program.waitForFinished(120000));
  const QString output = QString::fromUtf8(program.readAllStandardOutput());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(output.contains(QStringLiteral("held")), qPrintable(output));
  QCOMPARE(program.exitCode(), 0);
}

}  // namespace kelvora

KELVORA_WINDOW_TEST_MAIN(kelvora::RunControlTest)
#include "RunControlTest.moc"
