#pragma once

// «Импорт истории цен…»: a price history from a CSV file becomes a problem for the window.
// The dialog reads the text once, shows its first rows, the choices of the estimation (prices
// or returns, simple or log returns, periods per year, shrinkage) and what would be filled in,
// estimating again whenever a choice changes. A history the estimation refuses, or one wider
// than the window, shows its message and leaves «Заполнить» disabled; a singular covariance
// matrix (no more returns than securities) is said above the buttons, with the shrinkage
// choice that mends it.

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "estimate/EstimateProblem.h"
#include "estimate/PriceHistory.h"
#include "platform/MessageReporter.h"
#include "problem/CsvTable.h"
#include "problem/Problem.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kelvora {

// The refusal of a problem of `count` securities, the window holding 2 to 100; the same text
// for an opened file and an imported history.
std::string CountRefusedText(int count);

class ImportDialog : public QDialog {
 public:
  // Expects: the whole text of a file and its name (for the title). Reads the history at once;
  // a failure is shown in the dialog, not thrown.
  ImportDialog(std::string_view text, const QString& fileName, QWidget* parent = nullptr);
  // Hands the backtest windows still open over to the window that opened the dialog.
  ~ImportDialog() override;

  void done(int result) override;

  // The problem «Заполнить» accepted; meaningful after exec() returned Accepted. The target
  // return is "0": the caller keeps its own.
  const Problem& Result() const { return result_.problem; }
  // The estimate for the current choices (status, message, report), for display and tests.
  const EstimateResult& Estimate() const { return result_; }
  // The periods per year found from the dates, if any.
  std::optional<int> DetectedPeriods() const { return detected_; }

  // The controls, named by their object names.
  QTableWidget* previewTable = nullptr;
  QRadioButton* pricesButton = nullptr;
  QRadioButton* returnsButton = nullptr;
  QRadioButton* simpleButton = nullptr;
  QRadioButton* logButton = nullptr;
  QComboBox* periodsBox = nullptr;
  QLabel* periodsNote = nullptr;
  QCheckBox* shrinkBox = nullptr;
  QLabel* countValue = nullptr;
  QLabel* rangeValue = nullptr;
  QLabel* droppedValue = nullptr;
  QLabel* intensityValue = nullptr;
  QTableWidget* valuesTable = nullptr;
  // A singular matrix: the estimate can be filled in, but says what it lacks.
  QLabel* warningLabel = nullptr;
  QLabel* errorLabel = nullptr;
  QPushButton* fillButton = nullptr;
  QPushButton* cancelButton = nullptr;
  // «Проверка на истории…»: the rules replayed over this history with these choices, in a
  // window of its own (app/analysis/BacktestWindow.h). While the dialog is open the window is
  // its child (a modal dialog blocks every other window); when it closes, the window that
  // opened the dialog takes the backtest windows over, so that they stay open.
  QPushButton* backtestButton = nullptr;

 private:
  void CreateControls();
  QWidget* CreateChoices();
  QWidget* CreateSummary();
  void ShowPreview(std::string_view text);
  // Shows the first rows, with the row of a failure after them when it lies further on, and
  // marks the failing cell (a whole row when no single field, nothing when line is 0).
  void ShowPreviewRows(std::int64_t line, int field, const QString& message);
  void ReadHistory(std::string_view text);
  EstimateOptions Options() const;
  // Estimates again for the current choices and shows the outcome.
  void Update();
  void ShowSummary();
  void ShowError(const std::string& message);
  void OpenBacktest();
  void HandOverBacktestWindows();
  // Shows `message` above the buttons; hides the line when it is empty.
  void ShowWarning(const std::string& message);

  std::optional<PriceHistory> history_;
  // A failure of reading the history or of the window's bound; it outlasts every choice.
  std::string readError_;
  std::int64_t readErrorLine_ = 0;
  int readErrorField_ = 0;
  // The file as a table, for the preview; empty when it is not one.
  CsvTable csv_;
  std::optional<int> detected_;
  EstimateResult result_;
  char separator_;
};

// Where a problem was expected and the text reads as a price history with dates: asks through
// `reporter` whether to import it, then runs the dialog. NotAHistory: nothing was shown, the
// caller reports its own error; Declined: the question or the dialog was cancelled; Accepted:
// `problem` holds what «Заполнить» accepted.
enum class HistoryOffer { NotAHistory, Declined, Accepted };
HistoryOffer OfferHistoryImport(QWidget* parent, std::string_view text, const QString& fileName,
                                IMessageReporter& reporter, Problem& problem);

// Shows the standard file dialog (starting in the folder used last), reads the chosen file
// (up to kMaxHistoryBytes, as the command) and runs the import dialog on it. Returns the problem
// «Заполнить» accepted, or nothing when the user cancelled or the file could not be read (after a
// box through `reporter` saying so).
std::optional<Problem> RunImportDialog(QWidget* parent,
                                       IMessageReporter& reporter = DefaultReporter());

}  // namespace kelvora
