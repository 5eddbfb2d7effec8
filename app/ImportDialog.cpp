// The import dialog: preview, choices and the estimate they give; and the way to it from a
// file the user picks.
#include "ImportDialog.h"
#include "app/analysis/BacktestWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <new>

#include "app/analysis/BacktestWindow.h"
#include "estimate/EstimateError.h"
#include "estimate/Frequency.h"
#include "estimate/HistoryInput.h"
#include "platform/DecimalSeparator.h"
#include "platform/FloatConvert.h"
#include "problem/CsvTable.h"
#include "qtplatform/UserSettings.h"

namespace kelvora {
namespace {

// One caption serves as the window title, the dialog's accessible name, the caption of
// ReadImportFile's error boxes and the caption of RunImportDialog's file dialog.
constexpr const char* kImportCaption = "Импорт истории цен";
// Enough rows and columns to recognise the file; the rest is summarised below.
constexpr int kPreviewRows = 6;
// This is only the preview's usual width cap: ShowPreviewRows widens the table past it when the
// failing field lies further right, so the marked cell is never cut off.
constexpr int kPreviewColumns = 8;
// Digits of the numbers shown; the tables receive every digit.
constexpr int kShownDigits = 6;

// One entry of the periods-per-year box: the number is stored as the item's data, which Options()
// reads back, and the text is what the user sees.
struct PeriodChoice {
  int periods;
  const char* text;
};
// ReadHistory finds the detected count by its data, not by its position, so a detected count that
// is not listed here leaves the box with no selection.
constexpr PeriodChoice kPeriodChoices[] = {
    {kDailyPeriods, "252 — дневные"},
    {kWeeklyPeriods, "52 — недельные"},
    {kMonthlyPeriods, "12 — месячные"},
    {kYearlyPeriods, "1 — годовые"},
};

// Sets the object name that the header's members are known by, and the name a screen reader
// speaks. It returns the same pointer, so a control is created and named in one assignment.
template <class T>
T* Named(T* control, const char* name, const char* accessibleName) {
  control->setObjectName(QLatin1String(name));
  control->setAccessibleName(QString::fromUtf8(accessibleName));
  return control;
}

// A label whose text is a value that changes: a screen reader reads the text itself as the
// label's name, and what the value is as its description.
QLabel* ValueLabel(QWidget* parent, const char* name, const char* description) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleDescription(QString::fromUtf8(description));
  return label;
}

// These tables only show values: they allow no editing or selection. They take focus only by Tab,
// so a keyboard user can still reach and scroll them. The 20-pixel rows match the height that
// CreateControls gives the preview.
QTableWidget* ReadOnlyTable(QWidget* parent) {
  auto* table = new QTableWidget(parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::TabFocus);
  table->verticalHeader()->setDefaultSectionSize(20);
  table->horizontalHeader()->setDefaultSectionSize(90);
  return table;
}

// Rewrites a number text from the estimate with at most kShownDigits significant digits and the
// user's decimal separator. A text that StrToFloat cannot read is shown as it stands, so one odd
// cell does not fail the whole table.
QString Shown(const std::string& text, char separator) {
  try {
    return QString::fromStdString(FloatToStrF(StrToFloat(text, separator), TFloatFormat::ffGeneral,
                                              kShownDigits, 2, separator));
  } catch (const std::exception&) {
    return QString::fromStdString(text);
  }
}

std::string FileNameText(const QString& path) {
  return QFileInfo(path).fileName().toStdString();
}

// A message of the estimate library as the start of a sentence in a box.
std::string Capitalised(const std::string& text) {
  const QString words = QString::fromStdString(text);
  return words.isEmpty() ? text : (words.left(1).toUpper() + words.mid(1)).toStdString();
}

// The whole file, through the same bounded reader as the command; nothing after a box saying
// why it could not be read.
std::optional<std::string> ReadImportFile(const QString& path, IMessageReporter& reporter) {
  // The quoted file name, without its folder, goes into every message this function shows.
  const std::string name = "«" + FileNameText(path) + "»";
  // QFile::encodeName gives the path in the local file-system encoding that std::ifstream expects;
  // binary mode keeps the bytes as the file has them.
  std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
  // A folder is refused explicitly, with the same message as a file that could not be opened.
  if (!file || QFileInfo(path).isDir()) {
    reporter.ShowError(kImportCaption, "Не удалось открыть файл " + name);
    return std::nullopt;
  }
  HistoryInput input;
  try {
    // A file known to be too large is refused before it is read.
    if (QFileInfo(path).size() > kMaxHistoryBytes)
      input.outcome = HistoryInputOutcome::TooLarge;
    else
      input = ReadHistoryInput(*file.rdbuf());
  } catch (const std::bad_alloc&) {
    // A file within the size bound can still need more memory than is free; this is reported in a
    // box and the function returns nothing.
    reporter.ShowError(kImportCaption, "Недостаточно памяти, чтобы прочитать файл " + name);
    return std::nullopt;
  }
  // Both TooLarge from the size test and any failure that ReadHistoryInput reports take this path:
  // the library's own text, capitalised as the start of a sentence.
  if (input.outcome != HistoryInputOutcome::Read) {
    reporter.ShowError(kImportCaption, Capitalised(HistoryInputFailureText(input, name)));
    return std::nullopt;
  }
  return std::move(input.text);
}

}  // namespace

// This text is shared with opened problem files. ReadHistory stores it as a read error with no
// line or field, so it marks no preview cell.
std::string CountRefusedText(int count) {
  return "В задаче " + std::to_string(count) +
         " ценных бумаг. Окно вмещает от 2 до 100 ценных бумаг; задачу до 2000 ценных бумаг "
         "решает команда kelvora-solve.";
}

// The decimal separator is fixed for the dialog's whole life. It is used to show numbers and is
// passed to every estimate through Options().
ImportDialog::ImportDialog(std::string_view text, const QString& fileName, QWidget* parent)
    : QDialog(parent), separator_(DecimalSeparator()) {
  setObjectName(QStringLiteral("ImportDialog"));
  setWindowTitle(QString::fromUtf8(kImportCaption) + QStringLiteral(" — ") + fileName);
  setAccessibleName(QString::fromUtf8(kImportCaption));
  // The order matters. The controls must exist before ShowPreview and ReadHistory fill the tables
  // and the periods box. Update runs last, so the first estimate sees the detected periods and any
  // read error.
  CreateControls();
  ShowPreview(text);
  ReadHistory(text);
  Update();
  fillButton->setFocus();
}

void ImportDialog::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  auto* previewTitle = new QLabel(QStringLiteral("Первые строки файла:"), this);
  layout->addWidget(previewTitle);
  previewTable = Named(ReadOnlyTable(this), "previewTable", "Первые строки файла");
  // Room for kPreviewRows rows at the 20-pixel height set in ReadOnlyTable, plus 24 pixels; any
  // further rows scroll.
  previewTable->setMaximumHeight(24 + 20 * kPreviewRows);
  previewTitle->setBuddy(previewTable);
  layout->addWidget(previewTable);

  auto* middle = new QHBoxLayout;
  middle->addWidget(CreateChoices());
  middle->addWidget(CreateSummary(), 1);
  layout->addLayout(middle);

  warningLabel = ValueLabel(this, "warningLabel", "Предупреждение");
  warningLabel->setWordWrap(true);
  warningLabel->setStyleSheet(QStringLiteral("color: #8a5a00"));
  warningLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(warningLabel);

  errorLabel = ValueLabel(this, "errorLabel", "Ошибка");
  errorLabel->setWordWrap(true);
  errorLabel->setStyleSheet(QStringLiteral("color: #b00000"));
  errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(errorLabel);

  auto* buttons = new QDialogButtonBox(this);
  fillButton = Named(buttons->addButton(QStringLiteral("Заполнить"), QDialogButtonBox::AcceptRole),
                     "fillButton", "Заполнить таблицы");
  cancelButton = Named(buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole),
                       "cancelButton", "Отмена");
  backtestButton = Named(
      buttons->addButton(QStringLiteral("Проверка на истории…"), QDialogButtonBox::ActionRole),
      "backtestButton", "Проверка правил на истории цен");
  // This button does not close the dialog, because a button with ActionRole emits neither accepted
  // nor rejected.
  connect(backtestButton, &QPushButton::clicked, this, [this] { OpenBacktest(); });
  fillButton->setDefault(true);
  // accepted is not wired straight to accept(). The dialog closes only when there is no read error
  // and the current estimate succeeded; otherwise it stays open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (readError_.empty() && result_.status == EstimateStatus::Estimated) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(640, 520);
}

QWidget* ImportDialog::CreateChoices() {
  auto* box = new QGroupBox(QStringLiteral("Как читать"), this);
  auto* form = new QVBoxLayout(box);

  pricesButton =
      Named(new QRadioButton(QStringLiteral("Цены"), box), "pricesButton", "В файле цены");
  returnsButton = Named(new QRadioButton(QStringLiteral("Доходности за период"), box),
                        "returnsButton", "В файле доходности");
  auto* values = new QButtonGroup(box);
  values->addButton(pricesButton);
  values->addButton(returnsButton);
  // Prices is the starting choice. The simple/log pair below only matters for prices, and Update
  // greys it out otherwise.
  pricesButton->setChecked(true);

  simpleButton = Named(new QRadioButton(QStringLiteral("Простые доходности"), box), "simpleButton",
                       "Простые доходности");
  logButton = Named(new QRadioButton(QStringLiteral("Логарифмические доходности"), box),
                    "logButton", "Логарифмические доходности");
  auto* kinds = new QButtonGroup(box);
  kinds->addButton(simpleButton);
  kinds->addButton(logButton);
  simpleButton->setChecked(true);

  auto* periodsTitle = new QLabel(QStringLiteral("Периодов в году:"), box);
  periodsBox = Named(new QComboBox(box), "periodsBox", "Периодов в году");
  for (const PeriodChoice& choice : kPeriodChoices)
    periodsBox->addItem(QString::fromUtf8(choice.text), choice.periods);
  // The placeholder shows when ReadHistory leaves the index at -1: either no count was detected,
  // or the detected count is not listed.
  periodsBox->setPlaceholderText(QStringLiteral("выберите"));
  periodsTitle->setBuddy(periodsBox);
  periodsNote = ValueLabel(box, "periodsNote", "Откуда число периодов");

  shrinkBox = Named(new QCheckBox(QStringLiteral("Сжатие Ледуа–Вольфа"), box), "shrinkBox",
                    "Сжатие Ледуа–Вольфа");
  shrinkBox->setToolTip(QStringLiteral(
      "Сжимает выборочную ковариацию к модели постоянной корреляции; нужно, когда дат меньше, "
      "чем бумаг"));

  // Three groups: what the values are, how prices become returns, how a year is counted.
  const QList<QList<QWidget*>> groups = {{pricesButton, returnsButton},
                                         {simpleButton, logButton},
                                         {periodsTitle, periodsBox, periodsNote, shrinkBox}};
  for (const QList<QWidget*>& group : groups) {
    for (QWidget* control : group) form->addWidget(control);
    form->addSpacing(8);
  }
  form->addStretch();

  // buttonToggled fires twice per switch, once for the button turned off and once for the one
  // turned on. Reacting only to checked gives one estimate per change.
  connect(values, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
    if (checked) Update();
  });
  connect(kinds, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
    if (checked) Update();
  });
  // The combo box and the checkbox fire once per change. ReadHistory blocks this signal while it
  // sets the first index.
  connect(periodsBox, &QComboBox::currentIndexChanged, this, [this] { Update(); });
  connect(shrinkBox, &QCheckBox::toggled, this, [this] { Update(); });
  return box;
}

QWidget* ImportDialog::CreateSummary() {
  auto* box = new QGroupBox(QStringLiteral("Будет заполнено"), this);
  auto* layout = new QVBoxLayout(box);
  auto* form = new QFormLayout;
  countValue = ValueLabel(box, "countValue", "Число бумаг");
  rangeValue = ValueLabel(box, "rangeValue", "Даты");
  droppedValue = ValueLabel(box, "droppedValue", "Пропущено дат");
  intensityValue = ValueLabel(box, "intensityValue", "Интенсивность сжатия");
  form->addRow(QStringLiteral("Бумаг:"), countValue);
  form->addRow(QStringLiteral("Даты:"), rangeValue);
  form->addRow(QStringLiteral("Пропущено дат:"), droppedValue);
  form->addRow(QStringLiteral("Интенсивность сжатия:"), intensityValue);
  layout->addLayout(form);

  valuesTable = Named(ReadOnlyTable(box), "valuesTable", "Доходности и дисперсии за год");
  valuesTable->setColumnCount(3);
  valuesTable->setHorizontalHeaderLabels(
      {QStringLiteral("Бумага"), QStringLiteral("Доходность"), QStringLiteral("Дисперсия")});
  valuesTable->verticalHeader()->hide();
  valuesTable->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(valuesTable);
  return box;
}

// The first rows as the file has them, whatever the estimation makes of them.
void ImportDialog::ShowPreview(std::string_view text) {
  try {
    // csv_ keeps the parsed table for the life of the dialog. After every estimate,
    // ShowPreviewRows redraws from it to mark where the estimate failed.
    csv_ = ReadCsvTable(text);
  } catch (const ECsvError&) {
    return;  // the reading of the history names the fault
  }
  ShowPreviewRows(0, 0, QString());
}

void ImportDialog::ShowPreviewRows(std::int64_t line, int field, const QString& message) {
  // These are pointers into csv_.rows, which does not change after ShowPreview, so they stay valid
  // while the table is filled.
  std::vector<const CsvRow*> rows;
  for (const CsvRow& row : csv_.rows) {
    const bool first = rows.size() < static_cast<std::size_t>(kPreviewRows);
    if (first || row.line == line) rows.push_back(&row);
    if (!first && row.line >= line) break;
  }
  int columns = 0;
  for (const CsvRow* row : rows) columns = std::max(columns, static_cast<int>(row->fields.size()));
  // The width is the widest collected row, capped at kPreviewColumns, but never narrower than the
  // failing field. For example, rows of 15 fields with a failure in field 12 give 12 columns.
  columns = std::max(std::min(columns, kPreviewColumns), field);
  previewTable->clear();
  previewTable->setRowCount(static_cast<int>(rows.size()));
  previewTable->setColumnCount(columns);
  for (int r = 0; r < previewTable->rowCount(); ++r) {
    const CsvRow& row = *rows[static_cast<std::size_t>(r)];
    // The row headers carry the file's own line numbers, so a jump in them shows that rows were
    // skipped.
    previewTable->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(row.line)));
    for (int c = 0; c < columns; ++c) {
      const auto f = static_cast<std::size_t>(c);
      auto* item = new QTableWidgetItem(
          f < row.fields.size() ? QString::fromStdString(row.fields[f]) : QString());
      // The failing cell, or the whole row when the failure has no single field.
      if (line > 0 && row.line == line && (field == 0 || field == c + 1)) {
        item->setBackground(QColor(255, 205, 205));
        item->setToolTip(message);
        item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("Ошибка: ") + message);
        previewTable->scrollToItem(item);
      }
      previewTable->setItem(r, c, item);
    }
  }
}

void ImportDialog::ReadHistory(std::string_view text) {
  try {
    // A failure is kept, not thrown. Its line and column later mark the preview, and Update turns
    // it into an UnreadableTable result whatever the choices.
    history_ = ReadPriceHistory(text);
  } catch (const EEstimateError& e) {
    readError_ = e.what();
    readErrorLine_ = e.Line();
    readErrorField_ = e.Column();
    return;
  }
  const auto count = static_cast<int>(history_->SecurityCount());
  // A history too wide for the window is kept as a read error with no position, and period
  // detection is skipped.
  if (count > kMaxWindowSecurities) {
    readError_ = CountRefusedText(count);
    return;
  }
  // Blocking the signal stops setCurrentIndex from starting an estimate before the constructor's
  // own Update.
  const QSignalBlocker quiet(periodsBox);
  if (history_->HasDates()) detected_ = PeriodsPerYearFromDates(history_->days);
  // findData returns -1 for a count missing from kPeriodChoices, which gives the same empty box as
  // no detection. Weekly dates giving 52 select index 1.
  periodsBox->setCurrentIndex(detected_ ? periodsBox->findData(*detected_) : -1);
}

EstimateOptions ImportDialog::Options() const {
  EstimateOptions options;
  options.values = returnsButton->isChecked() ? ValueKind::Returns : ValueKind::Prices;
  options.returns = logButton->isChecked() ? ReturnKind::Log : ReturnKind::Simple;
  // With no period selected, periodsPerYear keeps its EstimateOptions default.
  if (periodsBox->currentIndex() >= 0) options.periodsPerYear = periodsBox->currentData().toInt();
  options.shrink = shrinkBox->isChecked();
  options.separator = separator_;
  return options;
}

void ImportDialog::Update() {
  // Simple or log returns only mean something when prices are turned into returns. When the file
  // holds returns, the pair is greyed out but keeps its state.
  simpleButton->setEnabled(pricesButton->isChecked());
  logButton->setEnabled(pricesButton->isChecked());
  // If the dates give 252 and the user picks 12, the note shows 252, so the detected value stays
  // visible.
  if (detected_) {
    periodsNote->setText(periodsBox->currentData().toInt() == *detected_
                             ? QStringLiteral("определено по датам")
                             : QStringLiteral("по датам: %1").arg(*detected_));
  } else if (!history_) {
    // A history that could not be read says nothing of its dates.
    periodsNote->clear();
  } else {
    periodsNote->setText(history_->HasDates() ? QStringLiteral("по датам не определяется")
                                              : QStringLiteral("в файле нет дат"));
  }
  // A read error outlasts every choice. Each Update rebuilds the same failing result instead of
  // estimating, so Estimate() and the accept handler both see a status other than Estimated.
  if (!readError_.empty()) {
    result_ = EstimateResult{};
    result_.status = EstimateStatus::UnreadableTable;
    result_.message = readError_;
    result_.line = readErrorLine_;
    result_.column = readErrorField_;
  } else {
    // history_ is set in this branch, because readError_ is empty only when ReadPriceHistory
    // returned and the count fit the window.
    result_ = EstimateProblem(*history_, Options());
  }
  ShowPreviewRows(result_.line, result_.column, QString::fromStdString(result_.message));
  // Any status other than Estimated disables both buttons through ShowError. A singular matrix
  // still counts as Estimated and only gives a warning.
  if (result_.status != EstimateStatus::Estimated) {
    ShowError(result_.message);
    return;
  }
  ShowSummary();
}

void ImportDialog::ShowSummary() {
  const EstimateReport& report = result_.report;
  const Problem& problem = result_.problem;
  countValue->setText(QStringLiteral("%1 (доходностей за период: %2)")
                          .arg(report.count)
                          .arg(static_cast<qulonglong>(report.periods)));
  rangeValue->setText(report.firstDate.empty()
                          ? QStringLiteral("без дат, строк: %1").arg(report.dates)
                          : QString::fromStdString(report.firstDate + " — " + report.lastDate));
  droppedValue->setText(
      report.intradayDropped == 0
          ? QString::number(report.droppedDates)
          : QStringLiteral("%1; строк внутри дня: %2 (из строк дня берётся последняя)")
                .arg(report.droppedDates)
                .arg(static_cast<qulonglong>(report.intradayDropped)));
  intensityValue->setText(
      report.shrinkageIntensity
          ? QString::fromStdString(
                FloatToStrF(*report.shrinkageIntensity, TFloatFormat::ffGeneral, 4, 2, separator_))
          : QStringLiteral("не применяется"));

  // There is one row per security. returns is indexed from 0, while CovCell takes indices from 1;
  // its diagonal cell is that security's variance.
  valuesTable->setRowCount(problem.count);
  for (int k = 1; k <= problem.count; ++k) {
    const QString name =
        problem.HasNames() ? QString::fromStdString(problem.names[static_cast<std::size_t>(k - 1)])
                           : QString::number(k);
    valuesTable->setItem(k - 1, 0, new QTableWidgetItem(name));
    valuesTable->setItem(
        k - 1, 1,
        new QTableWidgetItem(Shown(problem.returns[static_cast<std::size_t>(k - 1)], separator_)));
    valuesTable->setItem(k - 1, 2, new QTableWidgetItem(Shown(problem.CovCell(k, k), separator_)));
  }
  errorLabel->clear();
  errorLabel->hide();
  // Shrinkage chosen and still singular: its intensity came out 0, so it cannot help.
  const char* mend = shrinkBox->isChecked() ? "" : "; включите «Сжатие Ледуа–Вольфа»";
  // An empty text hides the warning line, so a regular matrix clears a warning left by an earlier
  // choice.
  ShowWarning(report.singular ? Capitalised(SingularCovarianceText(report)) + mend : std::string());
  fillButton->setEnabled(true);
  backtestButton->setEnabled(true);
}

void ImportDialog::OpenBacktest() {
  if (!history_ || result_.status != EstimateStatus::Estimated) return;
  BacktestHistory backtest = BacktestHistoryOf(*history_, Options());
  // The backtest's own check can fail even when the estimate did not; in that case no window opens
  // and nothing is shown.
  if (backtest.check.status != EstimateStatus::Estimated) return;
  // The dialog is the parent, which keeps the window usable while the modal dialog runs.
  auto* window = new BacktestWindow(std::move(backtest), history_->names, this);
  // Closing the window deletes it, so windows opened one after another do not pile up as hidden
  // children.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

ImportDialog::~ImportDialog() {
  // This covers a dialog that is destroyed without done() having run; otherwise the windows would
  // be deleted along with their parent.
  HandOverBacktestWindows();
}

void ImportDialog::done(int result) {
  // This runs before exec() returns, so the windows outlive the local dialog in RunImportDialog
  // and OfferHistoryImport.
  HandOverBacktestWindows();
  QDialog::done(result);
}

// Without a window that opened the dialog, they close with it.
void ImportDialog::HandOverBacktestWindows() {
  // window() gives the top-level window that holds the parent, not the parent widget itself.
  QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (owner == nullptr) return;
  // Only direct children are moved: these are the windows that OpenBacktest created with this
  // dialog as parent.
  for (BacktestWindow* window : findChildren<BacktestWindow*>(Qt::FindDirectChildrenOnly))
    window->MoveTo(owner);
}

void ImportDialog::ShowWarning(const std::string& message) {
  warningLabel->setText(QString::fromStdString(message));
  warningLabel->setVisible(!message.empty());
}

void ImportDialog::ShowError(const std::string& message) {
  // Every summary value becomes a dash and the values table is emptied, so nothing from an earlier
  // estimate stays next to the error.
  for (QLabel* value : {countValue, rangeValue, droppedValue, intensityValue})
    value->setText(QStringLiteral("—"));
  valuesTable->setRowCount(0);
  ShowWarning({});
  errorLabel->setText(QString::fromStdString(message));
  errorLabel->show();
  fillButton->setEnabled(false);
  backtestButton->setEnabled(false);
}

HistoryOffer OfferHistoryImport(QWidget* parent, std::string_view text, const QString& fileName,
                                IMessageReporter& reporter, Problem& problem) {
  // The text is parsed here only to decide whether to offer the import; the dialog parses it again
  // itself.
  try {
    // Dates in the first column tell a history from a problem table that failed its layout.
    if (!ReadPriceHistory(text).HasDates()) return HistoryOffer::NotAHistory;
  } catch (const EEstimateError&) {
    return HistoryOffer::NotAHistory;
  }
  const std::string question = "Файл «" + fileName.toStdString() +
                               "» — не задача, а история цен: в первом столбце даты. Оценить по "
                               "ней доходности и ковариации в окне «Импорт истории цен»?";
  // Declined covers both a refusal here and a cancelled dialog, so the caller cannot tell the two
  // apart.
  if (!reporter.AskWarning("Открыть задачу", question, "Импортировать…", "Отмена"))
    return HistoryOffer::Declined;
  ImportDialog dialog(text, fileName, parent);
  if (dialog.exec() != QDialog::Accepted) return HistoryOffer::Declined;
  // problem is written only on acceptance; with any other outcome it is left untouched.
  problem = dialog.Result();
  return HistoryOffer::Accepted;
}

std::optional<Problem> RunImportDialog(QWidget* parent, IMessageReporter& reporter) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QString::fromUtf8(kImportCaption), LastFolder(),
                                   QStringLiteral("Таблицы (*.csv *.txt);;Все файлы (*)"));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return std::nullopt;
  // The folder is remembered before reading, so it is kept even when the file then fails to read.
  RememberFolder(path);

  const std::optional<std::string> text = ReadImportFile(path, reporter);
  if (!text) return std::nullopt;
  ImportDialog dialog(*text, QFileInfo(path).fileName(), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Result();
}

}  // namespace kelvora
