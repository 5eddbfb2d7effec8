/*
 * Runs a backtest of the chosen rules off the GUI thread and shows the result as charts, a
 * statistics table and a status line. Each Changed signal from the settings restarts a 300 ms
 * single-shot timer whose timeout calls Start. Start reads the settings, stops and waits for any
 * running backtest, then launches RunBacktest on the thread pool with fresh shared stop and
 * progress atomics. A 100 ms poll timer copies the progress atomics into the bar. When the watcher
 * reports that the future has finished, Finished and ShowResult update the status line, the charts
 * and the table. Closing or destroying the window stops the worker and waits for it, because the
 * worker reads the history through a pointer into this window.
 */
#include "app/analysis/BacktestWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "app/analysis/BacktestCharts.h"
#include "app/analysis/BacktestSettings.h"
#include "app/analysis/CloseOnEscape.h"
#include "app/analysis/ViewExport.h"
#include "backtest/BacktestStatistics.h"
#include "estimate/DateText.h"
#include "platform/DecimalSeparator.h"

namespace kelvora {

namespace {

const QStringList kColumns = {
    QStringLiteral("Правило"),          QStringLiteral("Стоимость"),
    QStringLiteral("Доходность, %"),    QStringLiteral("Рост в год, %"),
    QStringLiteral("Волатильность, %"), QStringLiteral("Шарп"),
    QStringLiteral("Просадка, %"),      QStringLiteral("Просадка: пик – дно"),
    QStringLiteral("Оборот"),           QStringLiteral("Без ответа")};

// A pause after a change of the settings, so that typing a number starts one backtest.
constexpr int kRestartDelayMs = 300;

// Gives a dash for NaN or an infinity. Otherwise it formats with fixed decimals and swaps the
// point for the platform's separator, so 3.14159 with 2 decimals becomes "3.14", or "3,14" where
// the separator is a comma.
QString Number(Extended value, int decimals) {
  if (!std::isfinite(value)) return QStringLiteral("—");
  QString text = QString::number(static_cast<double>(value), 'f', decimals);
  return text.replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

// The day numbers of the returns' dates; none when the history has no dates.
std::vector<std::int64_t> DaysOf(const std::vector<std::string>& dates) {
  std::vector<std::string_view> texts(dates.begin(), dates.end());
  if (texts.empty() || texts.front().empty()) return {};
  std::optional<std::vector<std::int64_t>> days = ReadDateColumn(texts);
  return days ? std::move(*days) : std::vector<std::int64_t>();
}

}  // namespace

BacktestWindow::BacktestWindow(BacktestHistory history, std::vector<std::string> names,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), history_(std::move(history)), names_(std::move(names)) {
  setObjectName(QStringLiteral("backtestWindow"));
  setWindowTitle(QStringLiteral("Проверка на истории"));
  CreateControls();
  CloseOnEscape(this);
  watcher_ = new QFutureWatcher<BacktestResult>(this);
  connect(watcher_, &QFutureWatcherBase::finished, this, [this] { Finished(); });
  poll_ = new QTimer(this);
  poll_->setInterval(100);
  // The maximum is kept at least 1, because a QProgressBar whose range is 0..0 shows a busy
  // indicator instead of a fill.
  connect(poll_, &QTimer::timeout, this, [this] {
    progress_->setMaximum(static_cast<int>(std::max<std::size_t>(1, total_->load())));
    progress_->setValue(static_cast<int>(done_->load()));
  });
  restart_ = new QTimer(this);
  restart_->setSingleShot(true);
  restart_->setInterval(kRestartDelayMs);
  connect(restart_, &QTimer::timeout, this, [this] { Start(); });
  // qOverload picks QTimer's argument-free start. Each change restarts the single-shot timer, so a
  // burst of edits ends in one Start 300 ms after the last change.
  connect(settings_, &BacktestSettings::Changed, restart_, qOverload<>(&QTimer::start));
  resize(960, 760);
  // The first backtest starts on its own, with the defaults shown.
  restart_->start();
}

BacktestWindow::~BacktestWindow() {
  // stop_ is null until the first Start. Waiting keeps the worker from reading history_.input
  // after the window is gone.
  if (stop_) stop_->store(true);
  watcher_->waitForFinished();
}

void BacktestWindow::CreateControls() {
  // The history's growth rows are the returns and its columns are the securities, which size the
  // settings' ranges and defaults.
  settings_ = new BacktestSettings(static_cast<int>(history_.input.growth.rows),
                                   static_cast<int>(history_.input.growth.columns),
                                   history_.periodsPerYear, this);
  logScale_ = new QCheckBox(QStringLiteral("Логарифмическая шкала"), this);
  logScale_->setObjectName(QStringLiteral("backtestLogScale"));
  logScale_->setAccessibleName(QStringLiteral("Логарифмическая шкала стоимости"));
  // Redraws the last shown result with the new scale and does not run the backtest again.
  connect(logScale_, &QCheckBox::toggled, this,
          [this] { charts_->Show(result_.runs, options_.window, logScale_->isChecked()); });

  start_ = new QPushButton(QStringLiteral("Рассчитать"), this);
  start_->setObjectName(QStringLiteral("backtestStartButton"));
  start_->setAccessibleName(QStringLiteral("Рассчитать"));
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  stopButton_ = new QPushButton(QStringLiteral("Остановить"), this);
  stopButton_->setObjectName(QStringLiteral("backtestStopButton"));
  stopButton_->setAccessibleName(QStringLiteral("Остановить расчёт"));
  stopButton_->setEnabled(false);
  connect(stopButton_, &QPushButton::clicked, this, [this] { Stop(); });
  auto* saveChart = new QPushButton(QStringLiteral("Сохранить график…"), this);
  saveChart->setAccessibleName(QStringLiteral("Сохранить график"));
  connect(saveChart, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить график"), QString(),
        QStringLiteral("Изображение PNG (*.png);;Рисунок SVG (*.svg)"));
    if (!path.isEmpty() && !SaveChart(path)) {
      status_->setText(QStringLiteral("Не удалось записать ") + path);
    }
  });
  auto* saveTable = new QPushButton(QStringLiteral("Сохранить таблицу…"), this);
  saveTable->setAccessibleName(QStringLiteral("Сохранить таблицу"));
  connect(saveTable, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить таблицу"),
                                                      QString(), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty() && !SaveTable(path)) {
      status_->setText(QStringLiteral("Не удалось записать ") + path);
    }
  });
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("backtestProgress"));
  progress_->setAccessibleName(QStringLiteral("Ход расчёта"));
  progress_->setVisible(false);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("backtestStatus"));
  status_->setAccessibleDescription(QStringLiteral("Состояние расчёта"));
  status_->setWordWrap(true);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(stopButton_);
  buttons->addWidget(logScale_);
  buttons->addWidget(saveChart);
  buttons->addWidget(saveTable);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(settings_);
  top->addLayout(buttons);
  top->addStretch();

  // Dates are parsed once, here. An empty vector makes both charts use return numbers.
  charts_ = new BacktestCharts(DaysOf(history_.dates), this);
  table_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
  table_->setObjectName(QStringLiteral("backtestTable"));
  table_->setAccessibleName(QStringLiteral("Итоги правил"));
  table_->setHorizontalHeaderLabels(kColumns);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setMinimumHeight(120);

  auto* results = new QSplitter(Qt::Vertical, this);
  results->setChildrenCollapsible(false);
  results->addWidget(charts_);
  results->addWidget(table_);
  // Gives extra height to the charts rather than the table.
  results->setStretchFactor(0, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(progress_);
  layout->addWidget(status_);
  layout->addWidget(results, 1);

  // The focus runs through the choices, then the buttons, then the table.
  QWidget::setTabOrder(settings_, start_);
  QWidget::setTabOrder(start_, stopButton_);
  QWidget::setTabOrder(stopButton_, logScale_);
  QWidget::setTabOrder(logScale_, saveChart);
  QWidget::setTabOrder(saveChart, saveTable);
  QWidget::setTabOrder(saveTable, table_);
}

QChart* BacktestWindow::Chart() const {
  return charts_->ValueChart();
}

QChart* BacktestWindow::DrawdownChart() const {
  return charts_->DrawdownChart();
}

QSpinBox* BacktestWindow::WindowBox() const {
  return settings_->WindowBox();
}

QSpinBox* BacktestWindow::EveryBox() const {
  return settings_->EveryBox();
}

QLineEdit* BacktestWindow::TargetEdit() const {
  return settings_->TargetEdit();
}

QDoubleSpinBox* BacktestWindow::CostBox() const {
  return settings_->CostBox();
}

bool BacktestWindow::StartPending() const {
  return restart_->isActive();
}

// Stops the timer first, so that a pending delayed restart does not fire a second run after this
// one.
void BacktestWindow::Start() {
  restart_->stop();
  const BacktestChoice choice = settings_->Read();
  // An unreadable setting only updates the status line. It returns before Stop, so a backtest
  // already running keeps going.
  if (!choice.options) {
    status_->setText(choice.error);
    return;
  }
  // Waits for the previous worker before options_ and the atomics are replaced, so at most one
  // backtest runs at a time.
  Stop();
  watcher_->waitForFinished();
  options_ = *choice.options;
  targetRulesLeftOut_ = choice.targetRulesLeftOut;
  options_.periodsPerYear = history_.periodsPerYear;
  options_.shrink = history_.check.report.shrinkageIntensity.has_value();
  // Each run gets new atomics. A worker still holding the old ones keeps them alive through its
  // own shared_ptr copies.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  done_ = std::make_shared<std::atomic<std::size_t>>(0);
  // Starts the total at 1, so the bar has a nonzero range before the first progress callback.
  total_ = std::make_shared<std::atomic<std::size_t>>(1);
  progress_->setValue(0);
  progress_->setVisible(true);
  status_->setText(QStringLiteral("Расчёт…"));
  start_->setEnabled(false);
  stopButton_->setEnabled(true);
  poll_->start();
  // Options are copied into the task and the atomics are shared, but the input is reached by
  // pointer. That pointer is why every path that ends the window's life waits for the future.
  watcher_->setFuture(QtConcurrent::run([input = &history_.input, options = options_, stop = stop_,
                                         done = done_, total = total_]() -> BacktestResult {
    try {
      return RunBacktest(*input, options, *stop, [&](std::size_t d, std::size_t t) {
        done->store(d);
        total->store(t);
      });
    } catch (const std::bad_alloc&) {
      // Running out of memory is reported as BadOption, which ShowResult turns into an
      // out-of-memory message.
      return {BacktestStatus::BadOption, {}};
    }
  }));
}

// Only raises the flag handed to RunBacktest. It neither waits nor changes the buttons, which
// Finished resets.
void BacktestWindow::Stop() {
  if (stop_) stop_->store(true);
}

bool BacktestWindow::Running() const {
  return watcher_->isRunning();
}

// Passes the current flags, so the window stays a top-level window under its new parent. Because
// Qt's setParent hides the widget, the geometry and visibility are saved first and restored
// afterwards.
void BacktestWindow::MoveTo(QWidget* owner) {
  const QRect place = geometry();
  const bool shown = isVisible();
  setParent(owner, windowFlags());
  setGeometry(place);
  if (shown) show();
}

void BacktestWindow::Finished() {
  poll_->stop();
  progress_->setVisible(false);
  start_->setEnabled(true);
  stopButton_->setEnabled(false);
  // With no result in the future, only the controls are reset.
  if (watcher_->future().resultCount() == 0) return;
  ShowResult(watcher_->result());
}

void BacktestWindow::ShowResult(const BacktestResult& result) {
  // Every status other than Solved leaves result_, the charts and the table as they were from the
  // last solved run.
  switch (result.status) {
    case BacktestStatus::Solved:
      break;
    case BacktestStatus::Stopped:
      status_->setText(QStringLiteral("Расчёт остановлен; показан прежний результат"));
      return;
    case BacktestStatus::WindowTooShort:
      status_->setText(
          QStringLiteral("Окно не больше числа бумаг: ковариационная матрица окна "
                         "вырождена; увеличьте окно или включите сжатие"));
      return;
    case BacktestStatus::HistoryTooShort:
      status_->setText(
          QStringLiteral("Окно не короче истории: ни одно решение не успевает "
                         "примениться; уменьшите окно"));
      return;
    case BacktestStatus::BadOption:
      status_->setText(QStringLiteral("Расчёт не поместился в память"));
      return;
  }
  result_ = result;
  const std::size_t decisions = DecisionPoints(history_.input.growth.rows, options_).size();
  // Return W is at index W - 1 of the dates. For example, a window of 252 shows the date at index
  // 251.
  const std::string& date = history_.dates[options_.window - 1];
  QString status =
      QStringLiteral("Решений: %1, первое после доходности %2").arg(decisions).arg(options_.window);
  if (!date.empty()) status += QStringLiteral(" (") + QString::fromStdString(date) + ')';
  if (targetRulesLeftOut_)
    status += QStringLiteral("; target и long-only без целевой доходности не считаются");
  status_->setText(status);
  charts_->Show(result_.runs, options_.window, logScale_->isChecked());
  FillTable();
}

QString BacktestWindow::PlaceOf(std::size_t value) const {
  // Value k is the one after return W + k.
  const std::size_t r = options_.window + value;
  const std::string& date = history_.dates[r - 1];
  return date.empty() ? QString::number(r) : QString::fromStdString(date);
}

void BacktestWindow::FillTable() {
  table_->setRowCount(static_cast<int>(result_.runs.size()));
  for (int r = 0; r < table_->rowCount(); ++r) {
    const RuleRun& run = result_.runs[static_cast<std::size_t>(r)];
    const BacktestStatistics s = ComputeStatistics(run, options_.periodsPerYear, options_.riskFree);
    const std::string_view rule = BacktestRuleName(run.rule);
    // A peak equal to the trough means the run never fell below a previous high, so a dash is
    // shown instead of a span.
    const QString fall = s.peak == s.trough
                             ? QStringLiteral("—")
                             : PlaceOf(s.peak) + QStringLiteral(" – ") + PlaceOf(s.trough);
    // The order of these cells must follow kColumns, because SaveTable writes kColumns as the
    // header of the same cells.
    const QStringList cells = {QString::fromUtf8(rule.data(), static_cast<qsizetype>(rule.size())),
                               Number(run.values.back(), 4),
                               Number(s.annualReturn * 100, 2),
                               Number(s.growth * 100, 2),
                               Number(s.volatility * 100, 2),
                               Number(s.sharpe, 3),
                               Number(s.maxDrawdown * 100, 2),
                               fall,
                               Number(s.turnover, 3),
                               QString::number(s.heldOver)};
    for (int c = 0; c < cells.size(); ++c) {
      table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
  }
  table_->resizeColumnsToContents();
}

bool BacktestWindow::SaveChart(const QString& path) const {
  return SaveChartImage(charts_, path, windowTitle());
}

bool BacktestWindow::SaveTable(const QString& path) const {
  // The cells are written as shown, so the CSV carries the table's rounding and decimal separator.
  std::vector<QStringList> rows = {kColumns};
  for (int r = 0; r < table_->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < table_->columnCount(); ++c) row << table_->item(r, c)->text();
    rows.push_back(row);
  }
  return SaveCsvRows(path, rows);
}

void BacktestWindow::closeEvent(QCloseEvent* event) {
  // Stops the restart timer first, so that no new backtest can start after the wait.
  restart_->stop();
  Stop();
  watcher_->waitForFinished();
  event->accept();
}

}  // namespace kelvora
