#include "app/analysis/BacktestWindow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "app/analysis/ViewExport.h"
#include "backtest/BacktestStatistics.h"
#include "platform/DecimalSeparator.h"

namespace kelvora {

namespace {

const QStringList kColumns = {QStringLiteral("Правило"),          QStringLiteral("Стоимость"),
                              QStringLiteral("Доходность, %"),    QStringLiteral("Рост в год, %"),
                              QStringLiteral("Волатильность, %"), QStringLiteral("Шарп"),
                              QStringLiteral("Просадка, %"),      QStringLiteral("Оборот"),
                              QStringLiteral("Без ответа")};

// One colour per rule, in the order of kAllBacktestRules.
const QColor kRuleColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c),
                               QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd),
                               QColor(0x7f, 0x7f, 0x7f), QColor(0xd6, 0x27, 0x28)};

QString Number(Extended value, int decimals) {
  if (!std::isfinite(value)) return QStringLiteral("—");
  QString text = QString::number(static_cast<double>(value), 'f', decimals);
  return text.replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

// The target as typed, with a decimal point or comma; nothing when empty.
std::optional<Extended> TargetOf(const QString& text, bool& readable) {
  QString trimmed = text.trimmed();
  readable = true;
  if (trimmed.isEmpty()) return std::nullopt;
  trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  readable = ok && std::isfinite(value);
  if (!readable) return std::nullopt;
  return static_cast<Extended>(value);
}

}  // namespace

BacktestWindow::BacktestWindow(BacktestHistory history, std::vector<std::string> names,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), history_(std::move(history)), names_(std::move(names)) {
  setObjectName(QStringLiteral("backtestWindow"));
  setWindowTitle(QStringLiteral("Проверка на истории"));
  CreateControls();
  watcher_ = new QFutureWatcher<BacktestResult>(this);
  connect(watcher_, &QFutureWatcherBase::finished, this, [this] { Finished(); });
  poll_ = new QTimer(this);
  poll_->setInterval(100);
  connect(poll_, &QTimer::timeout, this, [this] {
    progress_->setMaximum(static_cast<int>(std::max<std::size_t>(1, total_->load())));
    progress_->setValue(static_cast<int>(done_->load()));
  });
  resize(900, 640);
}

BacktestWindow::~BacktestWindow() {
  if (stop_) stop_->store(true);
  watcher_->waitForFinished();
}

void BacktestWindow::CreateControls() {
  const int periods = history_.periodsPerYear;
  const int count = static_cast<int>(history_.input.growth.columns);
  const int returns = static_cast<int>(history_.input.growth.rows);
  window_ = new QSpinBox(this);
  window_->setObjectName(QStringLiteral("backtestWindowBox"));
  window_->setRange(2, std::max(2, returns - 1));
  window_->setValue(std::min(std::max(periods, count + 1), std::max(2, returns - 1)));
  every_ = new QSpinBox(this);
  every_->setObjectName(QStringLiteral("backtestEveryBox"));
  every_->setRange(1, std::max(1, returns));
  every_->setValue(std::max(1, periods / 12));
  target_ = new QLineEdit(this);
  target_->setObjectName(QStringLiteral("backtestTargetEdit"));
  target_->setPlaceholderText(QStringLiteral("не задана"));
  target_->setToolTip(
      QStringLiteral("Годовая целевая доходность правил target и long-only; без неё они "
                     "не считаются"));
  cost_ = new QDoubleSpinBox(this);
  cost_->setObjectName(QStringLiteral("backtestCostBox"));
  cost_->setRange(0, 10000);
  cost_->setDecimals(1);
  cost_->setSuffix(QStringLiteral(" б.п."));
  logScale_ = new QCheckBox(QStringLiteral("Логарифмическая шкала"), this);
  logScale_->setObjectName(QStringLiteral("backtestLogScale"));
  connect(logScale_, &QCheckBox::toggled, this, [this] { FillChart(); });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Окно, доходностей:"), window_);
  form->addRow(QStringLiteral("Пересмотр каждые:"), every_);
  form->addRow(QStringLiteral("Целевая доходность:"), target_);
  form->addRow(QStringLiteral("Издержки:"), cost_);

  start_ = new QPushButton(QStringLiteral("Рассчитать"), this);
  start_->setObjectName(QStringLiteral("backtestStartButton"));
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  stopButton_ = new QPushButton(QStringLiteral("Остановить"), this);
  stopButton_->setObjectName(QStringLiteral("backtestStopButton"));
  stopButton_->setEnabled(false);
  connect(stopButton_, &QPushButton::clicked, this, [this] { Stop(); });
  auto* saveChart = new QPushButton(QStringLiteral("Сохранить график…"), this);
  connect(saveChart, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить график"), QString(),
        QStringLiteral("Изображение PNG (*.png);;Рисунок SVG (*.svg)"));
    if (!path.isEmpty() && !SaveChart(path)) {
      status_->setText(QStringLiteral("Не удалось записать ") + path);
    }
  });
  auto* saveTable = new QPushButton(QStringLiteral("Сохранить таблицу…"), this);
  connect(saveTable, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить таблицу"),
                                                      QString(), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty() && !SaveTable(path)) {
      status_->setText(QStringLiteral("Не удалось записать ") + path);
    }
  });
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("backtestProgress"));
  progress_->setVisible(false);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("backtestStatus"));
  status_->setWordWrap(true);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(stopButton_);
  buttons->addWidget(logScale_);
  buttons->addWidget(saveChart);
  buttons->addWidget(saveTable);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(form);
  top->addLayout(buttons);
  top->addStretch();

  chart_ = new QChart;
  chart_->setTitle(QStringLiteral("Стоимость портфеля (в начале 1)"));
  view_ = new QChartView(chart_, this);
  view_->setObjectName(QStringLiteral("backtestChart"));
  view_->setRenderHint(QPainter::Antialiasing);
  table_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
  table_->setObjectName(QStringLiteral("backtestTable"));
  table_->setHorizontalHeaderLabels(kColumns);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setMinimumHeight(150);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(progress_);
  layout->addWidget(status_);
  layout->addWidget(view_, 1);
  layout->addWidget(table_);
}

void BacktestWindow::Start() {
  bool readable = true;
  const std::optional<Extended> target = TargetOf(target_->text(), readable);
  if (!readable) {
    status_->setText(QStringLiteral("Целевая доходность «") + target_->text() +
                     QStringLiteral("» — не число"));
    return;
  }
  Stop();
  watcher_->waitForFinished();
  options_ = BacktestOptions();
  options_.window = static_cast<std::size_t>(window_->value());
  options_.every = static_cast<std::size_t>(every_->value());
  options_.costBasisPoints = static_cast<Extended>(cost_->value());
  options_.periodsPerYear = history_.periodsPerYear;
  options_.shrink = history_.check.report.shrinkageIntensity.has_value();
  options_.target = target.value_or(0.0L);
  for (const BacktestRule rule : kAllBacktestRules) {
    if (target || !RuleNeedsTarget(rule)) options_.rules.push_back(rule);
  }
  stop_ = std::make_shared<std::atomic<bool>>(false);
  done_ = std::make_shared<std::atomic<std::size_t>>(0);
  total_ = std::make_shared<std::atomic<std::size_t>>(1);
  progress_->setValue(0);
  progress_->setVisible(true);
  status_->setText(QStringLiteral("Расчёт…"));
  start_->setEnabled(false);
  stopButton_->setEnabled(true);
  poll_->start();
  watcher_->setFuture(QtConcurrent::run([input = &history_.input, options = options_, stop = stop_,
                                         done = done_, total = total_]() -> BacktestResult {
    try {
      return RunBacktest(*input, options, *stop, [&](std::size_t d, std::size_t t) {
        done->store(d);
        total->store(t);
      });
    } catch (const std::bad_alloc&) {
      return {BacktestStatus::BadOption, {}};
    }
  }));
}

void BacktestWindow::Stop() {
  if (stop_) stop_->store(true);
}

bool BacktestWindow::Running() const {
  return watcher_->isRunning();
}

void BacktestWindow::Finished() {
  poll_->stop();
  progress_->setVisible(false);
  start_->setEnabled(true);
  stopButton_->setEnabled(false);
  if (watcher_->future().resultCount() == 0) return;
  ShowResult(watcher_->result());
}

void BacktestWindow::ShowResult(const BacktestResult& result) {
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
  status_->setText(QStringLiteral("Решений: %1, первое после доходности %2%3")
                       .arg(decisions)
                       .arg(options_.window)
                       .arg(history_.dates[options_.window - 1].empty()
                                ? QString()
                                : QStringLiteral(" (") +
                                      QString::fromStdString(history_.dates[options_.window - 1]) +
                                      QStringLiteral(")")));
  FillChart();
  FillTable();
}

void BacktestWindow::FillChart() {
  chart_->removeAllSeries();
  for (QAbstractAxis* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  if (result_.runs.empty()) return;
  auto* x = new QValueAxis;
  x->setTitleText(QStringLiteral("Доходность (номер периода)"));
  x->setLabelFormat(QStringLiteral("%d"));
  chart_->addAxis(x, Qt::AlignBottom);
  QAbstractAxis* y = nullptr;
  if (logScale_->isChecked()) {
    auto* axis = new QLogValueAxis;
    axis->setBase(10);
    axis->setLabelFormat(QStringLiteral("%.2f"));
    y = axis;
  } else {
    y = new QValueAxis;
  }
  y->setTitleText(QStringLiteral("Стоимость"));
  chart_->addAxis(y, Qt::AlignLeft);
  Extended low = 1.0L;
  Extended high = 1.0L;
  for (const RuleRun& run : result_.runs) {
    auto* series = new QLineSeries;
    series->setName(QString::fromUtf8(BacktestRuleName(run.rule).data(),
                                      static_cast<qsizetype>(BacktestRuleName(run.rule).size())));
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(run.values.size()));
    for (std::size_t k = 0; k < run.values.size(); ++k) {
      // A log axis takes positive values only; a value wiped out is drawn at its floor.
      const Extended value =
          logScale_->isChecked() ? std::max(run.values[k], 1e-6L) : run.values[k];
      points.append(QPointF(static_cast<double>(options_.window + k), static_cast<double>(value)));
      low = std::min(low, value);
      high = std::max(high, value);
    }
    series->replace(points);
    series->setColor(kRuleColours[static_cast<std::size_t>(run.rule)]);
    chart_->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  x->setRange(static_cast<double>(options_.window),
              static_cast<double>(options_.window + result_.runs.front().values.size() - 1));
  y->setRange(static_cast<double>(low) * 0.95, static_cast<double>(high) * 1.05);
}

void BacktestWindow::FillTable() {
  table_->setRowCount(static_cast<int>(result_.runs.size()));
  for (int r = 0; r < table_->rowCount(); ++r) {
    const RuleRun& run = result_.runs[static_cast<std::size_t>(r)];
    const BacktestStatistics s = ComputeStatistics(run, options_.periodsPerYear, options_.riskFree);
    const QString name =
        QString::fromUtf8(BacktestRuleName(run.rule).data(),
                          static_cast<qsizetype>(BacktestRuleName(run.rule).size()));
    const QStringList cells = {name,
                               Number(run.values.back(), 4),
                               Number(s.annualReturn * 100, 2),
                               Number(s.growth * 100, 2),
                               Number(s.volatility * 100, 2),
                               Number(s.sharpe, 3),
                               Number(s.maxDrawdown * 100, 2),
                               Number(s.turnover, 3),
                               QString::number(s.heldOver)};
    for (int c = 0; c < cells.size(); ++c) {
      table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
  }
  table_->resizeColumnsToContents();
}

bool BacktestWindow::SaveChart(const QString& path) const {
  return SaveChartImage(view_, path, windowTitle());
}

bool BacktestWindow::SaveTable(const QString& path) const {
  std::vector<QStringList> rows = {kColumns};
  for (int r = 0; r < table_->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < table_->columnCount(); ++c) row << table_->item(r, c)->text();
    rows.push_back(row);
  }
  return SaveCsvRows(path, rows);
}

void BacktestWindow::closeEvent(QCloseEvent* event) {
  Stop();
  watcher_->waitForFinished();
  event->accept();
}

}  // namespace kelvora
