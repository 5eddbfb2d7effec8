#pragma once

// The main window. Start-up creates it; FormCreate lays out three securities and clears the
// tables. btnGo normalises the tables, reads the target return and starts a run through its
// RunController, whose signals (CalcStarted, CalcResult, CalcFinished) lock the inputs, show
// the minimum risk and unlock them again. Closing the window (Esc from anywhere) only asks a
// running calculation to stop. Its boxes and calculators come from the services it is given.

#include <QAbstractButton>
#include <QString>
#include <QToolButton>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainServices.h"
#include "RunController.h"
#include "calc/PackageCalcUnit.h"
#include "problem/Problem.h"
#include "qtplatform/Form.h"

namespace kelvora {

class TPanel;
class ColumnSplitter;
class ColumnSplitterHandle;
class TGroupBox;
class TValueListEditor;
class TStatusBar;
class TStringGrid;
class TSpeedButton;
class TCSpinEdit;
class TLabel;
class TAnimate;
class TStaticText;
class TEdit;
class AnalysisWindow;
class LimitsDialog;
class ConstrainedAnswerJob;
struct AnalysisData;
struct ProblemValues;
struct TextBlockResult;

class TfrmMain : public TForm {
 public:
  explicit TfrmMain(TMainServices services = {}, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The controls, named as in the window's form; owned by the window.
  TPanel* pnMain = nullptr;
  TPanel* pnParams = nullptr;
  TGroupBox* gbCovTable = nullptr;
  TGroupBox* gbParamsTable = nullptr;
  TValueListEditor* veEffect = nullptr;
  TStatusBar* sbStatus = nullptr;
  TStringGrid* sgCovTable = nullptr;
  ColumnSplitterHandle* splResizeLC = nullptr;
  TSpeedButton* btnGo = nullptr;
  TSpeedButton* btnClear = nullptr;
  TCSpinEdit* sePn = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* lbER = nullptr;
  TPanel* pnAnimate = nullptr;
  TAnimate* animCalc = nullptr;
  TGroupBox* gbResultTable = nullptr;
  ColumnSplitterHandle* splResizeCR = nullptr;
  TSpeedButton* btnDepend = nullptr;
  TPanel* pnWeTable = nullptr;
  TValueListEditor* veWeigth = nullptr;
  TGroupBox* gbMinRisk = nullptr;
  TStaticText* stMinRisk = nullptr;
  TEdit* edEE = nullptr;
  // The three columns side by side, split by the two handles above.
  ColumnSplitter* splColumns = nullptr;
  QToolButton* btnImport = nullptr;
  TSpeedButton* btnOpen = nullptr;
  TSpeedButton* btnSave = nullptr;

  // Event handlers, connected to the controls' signals by name.
  void FormCreate();
  void sePnChange();
  void btnClick(QAbstractButton* Sender);
  QString sgCovTableGetEditMask(int ACol, int ARow) const;
  void FormDestroy();
  QChar sePnKeyPress(QChar Key) const;
  QString veEffectGetEditMask(int ACol, int ARow) const;
  void sgCovTableSetEditText(int ACol, int ARow, const QString& Value);
  QChar edEEKeyPress(QChar Key) const;

  // The analysis window's button (F3); added beside the window's original controls.
  QWidget* btnAnalysis = nullptr;
  // Shows an imported problem (MainImport.cpp): N, returns and covariances; the target
  // return is kept.
  void ApplyImportedProblem(const Problem& problem);
  // Shows a problem in the tables in one step, with its target return when asked.
  void ShowProblem(const Problem& problem, bool withTarget);

  // «Ограничения» (MainLimits.cpp): the button (Ctrl+L) and its dialog, which edits the
  // limits kept with the problem.
  QToolButton* btnLimits = nullptr;
  LimitsDialog* LimitsWindow() const { return FLimitsDialog; }
  void ShowLimitsDialog();
  const ProblemLimits& Limits() const { return FLimits; }
  // Read access for tests: the answer under the limits of the last run is being solved.
  bool LimitsAnswerPending() const;

  // Problem files (MainFiles.cpp). Opening shows the whole problem in one step, or refuses it
  // with a box and changes nothing; saving writes the tables in the format its name asks for.
  // Both return whether they did it.
  bool OpenProblemFile(const QString& path);
  // The same from a stream already open; `fileName` names it in the boxes.
  bool OpenProblemStream(std::istream& in, const std::string& fileName);
  bool SaveProblemFile(const QString& path);
  // Writes the tables as the last problem; the error text, or empty. Run first when an
  // exception escapes an event's handling, so that what was typed survives it.
  QString SaveLastProblem();
  // The problem kept in the user's data folder when the window was last closed.
  static QString LastProblemPath();
  bool OpenLastProblem();
  void btnOpenClick();
  // The file dialog, then the problem chosen (Ctrl+O, or the button's menu entry).
  void OpenFromFileDialog();
  void btnSaveClick();

  // The clipboard (MainClipboard.cpp): the selected cells of an input table as tab-separated
  // text; a pasted block written at the table's selection (growing N to fit), or refused with
  // a box; the result as a table of the securities, their weights and the minimum risk.
  void CopyCells(TStringGrid* table);
  bool PasteCells(TStringGrid* table);
  void CopyResult();

  // Read access for tests: the running calculator, or nullptr.
  TPackageCalculator* Calculator() const { return FRun->Calculator(); }
  // The analysis window, once opened.
  AnalysisWindow* Analysis() const { return FAnalysis; }
  void ShowAnalysisWindow();
  // «Отчёт…»: the report of the problem, printed or saved (MainReport.cpp).
  void ShowReport();
  const QString& ZeroText() const { return FZeroText; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();  // the window's form
  void CreateDesign();
  void CreateParamsPanel();
  void CreateTables();
  void CreateResultColumn();
  void LayOut();
  void LayOutColumns();
  void CreateImportButton();  // MainImport.cpp
  void SetTabOrder();
  void BindEvents();
  void SetStatus(const QString& text);
  void ClearTables();  // the btnClear branch of btnClick
  void ClearResult();
  void NormalizeTables();
  void StartCalculation();  // the btnGo branches of btnClick
  void StopCalculation();
  void BindRunEvents();
  void CalcStarted();
  void CalcResult(const TPackageCalculator& calculator);
  void CalcFinished(const TPackageCalculator& calculator, RunEnd end);
  void ShowRunError(const std::string& text);
  // The covariance diagnosis before a run: the findings' messages (none for an unreadable
  // cell, the load's to report), or nothing when the user declines to run with findings.
  std::optional<std::vector<std::string>> CheckCovariance();
  // The analysis window follows the runs (MainAnalysis.cpp).
  void CreateAnalysisButton();
  void RememberRunInput(const QString& targetText, Extended target,
                        std::vector<std::string> findings);
  void AnalyseResult(const TPackageCalculator& calculator);
  void AnalyseRunEnded(bool stopped);
  void ShowLastAnalysis();
  void BindFileEvents();
  void CreateLimitsButton();
  void LimitsFollowCount(int count);
  void LimitsFollowProblem();
  std::vector<std::string> NamesForCount(int count) const;
  // After a completed run with limits: their answer, solved off the main thread.
  void StartConstrainedAnswer();
  void BindClipboardEvents();
  void BindWindowKeys();  // MainKeys.cpp
  // Ctrl+C and Ctrl+V in a table; false when the focused cell editor keeps the key.
  bool CopyKey();
  bool PasteKey();
  TStringGrid* FocusedTable(const QWidget* focus) const;
  bool PasteIntoEditor(TStringGrid& table, const TextBlockResult& parsed, const QString& text);
  // Sets N and resizes the three tables in one step, new cells holding the zero text.
  void ResizeTables(int count);
  // Writes the tables to `path` in the format its name asks for; the error text, or empty.
  QString WriteProblem(const QString& path);
  void KeepResult(const TPackageCalculator& calculator);

  // Destroyed before the controls: a run still going is stopped and waited for while the
  // tables it reads and writes exist.
  std::unique_ptr<RunController> FRun;
  QString FZeroText;
  AnalysisWindow* FAnalysis = nullptr;
  // What the last started run was given, and the last completed run's analysis (without the
  // long-only frontier, which ShowLastAnalysis adds for the window).
  std::shared_ptr<const AnalysisData> FRunInput;
  std::shared_ptr<const AnalysisData> FLastAnalysis;
  // Names of the securities of the problem opened last (empty: none), kept for saving.
  std::vector<std::string> FNames;
  // The risk-free rate of the problem opened, which the tables do not show: saved with it and
  // offered to the analysis window.
  std::string FRiskFree;
  // The problem's limits (shown and edited in «Ограничения») and its order, which the window
  // keeps without showing it.
  ProblemLimits FLimits;
  ProblemOrder FOrder;
  LimitsDialog* FLimitsDialog = nullptr;
  ConstrainedAnswerJob* FLimitsJob = nullptr;
  // The analysis the constrained answer being solved belongs to.
  const AnalysisData* FLimitsBase = nullptr;

  // The weights and the risk of the last run, for copying the result at full precision.
  std::vector<Extended> FLastWeights;
  Extended FLastRisk = 0;
};

// The one window, set by start-up.
extern TfrmMain* frmMain;

}  // namespace kelvora
