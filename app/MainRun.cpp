// Run control: starting and stopping a calculation, and the status display.
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MainUnit.h"
#include "calc/CovarianceDiagnosis.h"
#include "calc/NoSolutionText.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"
#include "platform/MessageReporter.h"
#include "qtplatform/Animate.h"
#include "qtplatform/Edit.h"
#include "qtplatform/ErrorBox.h"
#include "qtplatform/Resources.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

const QString kRunGlyph = QStringLiteral("bmpBtnRun");
const QString kStopGlyph = QStringLiteral("bmpBtnStop");
const QString kIdleStatus = QStringLiteral("Остановлен");
const QString kRunningStatus = QStringLiteral("Идут вычисления");

constexpr const char* kErrorCaption = "Ошибка";
constexpr const char* kNoSolutionText =
    "Решение не найдено: при обращении ковариационной матрицы встретился нулевой ведущий "
    "элемент или переполнение";

constexpr int kRiskPrecision = 10;
constexpr int kRiskDigits = 0;

// A target return that does not read as a number would otherwise start nothing and say
// nothing: with a comma separator, "0.15" is let through by the key filter.
std::optional<Extended> ReadTargetReturn(const QString& text) {
  try {
    return StrToFloat(text.toStdString());
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

std::string TargetNotANumberText(const QString& text) {
  if (text.trimmed().isEmpty()) return "Доходность портфеля не задана";
  return "Доходность портфеля «" + text.toStdString() + "» не является числом";
}

// A missing glyph must not break the run's state changes, and a box opened here could serve
// the worker's calls in the middle of the start: report it once the handler is done.
void LoadGlyph(TSpeedButton& button, const QString& name, IMessageReporter& reporter) {
  try {
    button.SetGlyph(LoadBitmapResource(name));
  } catch (const Exception& e) {
    const QString message = QString::fromUtf8(e.what());
    QTimer::singleShot(0, &button, [message, &reporter] { ShowErrorBox(message, reporter); });
  }
}

// Switching editing off also closes an open cell editor; the tables have been read already.
void SetEditing(TStringGrid& grid, bool on) {
  const TGridOptions options = grid.Options();
  grid.SetOptions(on ? options | goEditing : options & ~TGridOptions(goEditing));
}

void LockInputs(TfrmMain& window) {
  window.sePn->setEnabled(false);
  window.edEE->setEnabled(false);
  SetEditing(*window.sgCovTable, false);
  SetEditing(*window.veEffect, false);
  window.btnClear->setEnabled(false);
  window.btnImport->setEnabled(false);
  window.btnOpen->setEnabled(false);
  window.btnSave->setEnabled(false);
}

void UnlockInputs(TfrmMain& window) {
  window.btnGo->setEnabled(true);
  window.btnClear->setEnabled(true);
  window.btnImport->setEnabled(true);
  window.btnOpen->setEnabled(true);
  window.btnSave->setEnabled(true);
  window.sePn->setEnabled(true);
  window.edEE->setEnabled(true);
  SetEditing(*window.sgCovTable, true);
  SetEditing(*window.veEffect, true);
}

// A calculator whose thread never started raises no event: the owner destroys it.
void DiscardUnstarted(TPackageCalculator* calculator) {
  calculator->SetFreeOnTerminate(false);
  delete calculator;
}

// What one run has shown so far, shared by its result and finish handlers. A run that ends
// with no result and no stop asked for has failed, and must not look like a result.
struct TRunOutcome {
  bool resultShown = false;
};

// The cause the solver found, in the window's words.
std::string NoSolutionMessage(TObject* sender) {
  const auto* calculator = dynamic_cast<const TPackageCalculator*>(sender);
  if (calculator == nullptr) return kNoSolutionText;
  const std::string text = NoSolutionText(calculator->Result(), calculator->TargetReturn());
  return text.empty() ? kNoSolutionText : text;
}

bool RunFailed(const TRunOutcome& outcome, TObject* sender) {
  const auto* calculator = dynamic_cast<const TPackageCalculator*>(sender);
  const bool stopAsked = calculator != nullptr && calculator->Terminated();
  return !outcome.resultShown && !stopAsked;
}

// Enables the button when the scope ends, unless told otherwise.
class TEnableOnExit {
 public:
  explicit TEnableOnExit(QWidget& widget) : widget_(widget) {}
  ~TEnableOnExit() {
    if (armed_) widget_.setEnabled(true);
  }
  TEnableOnExit(const TEnableOnExit&) = delete;
  TEnableOnExit& operator=(const TEnableOnExit&) = delete;
  void Dismiss() { armed_ = false; }

 private:
  QWidget& widget_;
  bool armed_ = true;
};

}  // namespace

TPackageCalculator* TfrmMain::CreateCalculator(Extended target) {
  if (FCalculatorFactory)
    return FCalculatorFactory(sgCovTable, veEffect, veWeigth, target, &Reporter());
  return new TPackageCalculator(sgCovTable, veEffect, veWeigth, target, &Reporter());
}

std::optional<std::vector<std::string>> TfrmMain::CheckCovariance() {
  DiagnosisResult result;
  try {
    result = CovarianceDiagnosis().Diagnose(
        ReadDiagnosisInput(*sgCovTable, *veEffect, DecimalSeparator()));
  } catch (const EConvertError&) {
    // An unreadable cell is the load's to report.
    return std::vector<std::string>();
  }
  std::vector<std::string> findings;
  for (const CovarianceFinding& finding : result.findings) findings.push_back(finding.message);
  if (!findings.empty() &&
      !Reporter().AskWarning("Проверка ковариационной матрицы", FindingsText(result.findings),
                             "Вычислить всё равно", "Отмена"))
    return std::nullopt;
  return findings;
}

// Every box of the run control goes where the calculator's go.
void TfrmMain::ShowRunError(const std::string& text) {
  Reporter().ShowError(kErrorCaption, text);
}

void TfrmMain::btnClick(TObject* Sender) {
  if (Sender == static_cast<TObject*>(btnClear)) {
    ClearTables();
  } else if (Sender == static_cast<TObject*>(btnGo)) {
    if (FCalculator != nullptr) {
      StopCalculation();
    } else {
      StartCalculation();
    }
  }
}

void TfrmMain::StartCalculation() {
  btnGo->setEnabled(false);
  TEnableOnExit enableGo(*btnGo);
  NormalizeTables();
  const QString targetText = edEE->text();
  const std::optional<Extended> target = ReadTargetReturn(targetText);
  if (!target) {
    ShowRunError(TargetNotANumberText(targetText));
    return;
  }
  std::optional<std::vector<std::string>> findings = CheckCovariance();
  if (!findings) return;
  RememberRunInput(targetText, *target, std::move(*findings));
  try {
    FCalculator = CreateCalculator(*target);
    const auto outcome = std::make_shared<TRunOutcome>();
    FCalculator->OnStart = MakeNotifyEvent(this, &TfrmMain::CalcStarted);
    FCalculator->OnFinish = [this, outcome](TObject* sender) {
      CalcFinished(sender);
      if (!outcome->resultShown) AnalyseRunEnded(!RunFailed(*outcome, sender));
      if (RunFailed(*outcome, sender)) ShowRunError(NoSolutionMessage(sender));
    };
    FCalculator->OnResult = [this, outcome](TObject* sender) {
      outcome->resultShown = true;
      CalcResult(sender);
      if (const auto* calculator = dynamic_cast<const TPackageCalculator*>(sender)) {
        AnalyseResult(*calculator);
      }
    };
    FCalculator->SetPriority(TThreadPriority::tpHigher);
    FCalculator->Start();
    LockInputs(*this);
  } catch (const EConvertError&) {
    // The calculator has shown which cell it could not read.
    if (FCalculator != nullptr) DiscardUnstarted(FCalculator);
    FCalculator = nullptr;
  } catch (...) {
    // Any other failure to start (no thread could be made): undo what was done and let the
    // standard error box report it. A worker that did start is stopped like a user's stop.
    if (FCalculator != nullptr && !FCalculator->Suspended()) {
      FCalculator->Stop();
      LockInputs(*this);
      enableGo.Dismiss();
    } else if (FCalculator != nullptr) {
      DiscardUnstarted(FCalculator);
      FCalculator = nullptr;
    }
    throw;
  }
}

void TfrmMain::StopCalculation() {
  btnGo->setEnabled(false);
  FCalculator->Stop();
}

void TfrmMain::CalcStarted(TObject* /*Sender*/) {
  LoadGlyph(*btnGo, kStopGlyph, Reporter());
  SetStatus(kRunningStatus);
  animCalc->SetActive(true);
}

void TfrmMain::CalcResult(TObject* Sender) {
  const auto* calculator = dynamic_cast<const TPackageCalculator*>(Sender);
  if (calculator == nullptr) return;
  KeepResult(*calculator);
  stMinRisk->setText(QString::fromStdString(
      FloatToStrF(calculator->MinRisk(), TFloatFormat::ffGeneral, kRiskPrecision, kRiskDigits)));
}

void TfrmMain::CalcFinished(TObject* /*Sender*/) {
  LoadGlyph(*btnGo, kRunGlyph, Reporter());
  SetStatus(kIdleStatus);
  FCalculator = nullptr;
  animCalc->SetActive(false);
  UnlockInputs(*this);
}

}  // namespace kelvora
