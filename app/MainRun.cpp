// Run control: starting and stopping a calculation, and the status display.
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MainUnit.h"
#include "RunNotice.h"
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

// The cause the solver found, in the window's words.
std::string NoSolutionMessage(const TPackageCalculator& calculator) {
  const std::string text = NoSolutionText(calculator.Result(), calculator.TargetReturn());
  return text.empty() ? kNoSolutionText : text;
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

void TfrmMain::BindRunEvents() {
  connect(FRun.get(), &RunController::started, this, &TfrmMain::CalcStarted);
  connect(FRun.get(), &RunController::resultReady, this, &TfrmMain::CalcResult);
  connect(FRun.get(), &RunController::finished, this, &TfrmMain::CalcFinished);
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
    if (FRun->Calculator() != nullptr) {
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
    // An unreadable cell has been shown by the calculator; nothing runs then.
    if (!FRun->Start({sgCovTable, veEffect, veWeigth}, *target, Reporter())) return;
    LockInputs(*this);
  } catch (...) {
    // Any other failure (no thread could be made, or a handler of the start threw): let the
    // standard error box report it. A worker that did start is stopped like a user's stop.
    if (FRun->Calculator() != nullptr) {
      FRun->Stop();
      LockInputs(*this);
      enableGo.Dismiss();
    }
    throw;
  }
}

void TfrmMain::StopCalculation() {
  btnGo->setEnabled(false);
  FRun->Stop();
}

void TfrmMain::CalcStarted() {
  LoadGlyph(*btnGo, kStopGlyph, Reporter());
  SetStatus(kRunningStatus);
  ClearRunNotice(*sbStatus);
  animCalc->SetActive(true);
}

void TfrmMain::CalcResult(const TPackageCalculator& calculator) {
  KeepResult(calculator);
  stMinRisk->setText(QString::fromStdString(
      FloatToStrF(calculator.MinRisk(), TFloatFormat::ffGeneral, kRiskPrecision, kRiskDigits)));
  AnalyseResult(calculator);
}

// A run that ends with no result and no stop asked for has failed, and must not look like a
// result: the earlier result stays and the cause is shown.
void TfrmMain::CalcFinished(const TPackageCalculator& calculator, RunEnd end) {
  LoadGlyph(*btnGo, kRunGlyph, Reporter());
  SetStatus(kIdleStatus);
  animCalc->SetActive(false);
  UnlockInputs(*this);
  if (end == RunEnd::Stopped) ShowRunStopped(*sbStatus);
  if (end != RunEnd::Completed) AnalyseRunEnded(end == RunEnd::Stopped);
  if (end == RunEnd::Failed) ShowRunError(NoSolutionMessage(calculator));
}

}  // namespace kelvora
