/*
 * Draws a backtest as two stacked charts: each rule's portfolio value on a linear or log scale,
 * and its drawdown from its running peak, in per cent. Show clears both charts and, when there are
 * runs, builds new axes and one coloured line per rule in each. With dates, a point's x is the
 * noon UTC of its day; otherwise it is the period number.
 */
#include "app/analysis/BacktestCharts.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "app/analysis/NumberLocale.h"

namespace kelvora {

namespace {

// One colour per rule, in the order of kAllBacktestRules.
const QColor kRuleColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c),
                               QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd),
                               QColor(0x7f, 0x7f, 0x7f), QColor(0xd6, 0x27, 0x28)};

// Milliseconds in a day, for turning day numbers into the date axis's epoch milliseconds.
constexpr qint64 kDayMs = 86400000;

QString RuleText(BacktestRule rule) {
  const std::string_view name = BacktestRuleName(rule);
  // Takes the size explicitly, since a string_view need not end with a null character.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setLocalizeNumbers(true);
  chart->setLocale(NumberLocale());
  return chart;
}

void ClearChart(QChart* chart) {
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
}

// The rule's enum value indexes kRuleColours, so the table needs a colour for every value. The
// same rule gets the same colour in both charts.
QLineSeries* RuleSeries(BacktestRule rule, const QList<QPointF>& points) {
  auto* series = new QLineSeries;
  series->setName(RuleText(rule));
  series->replace(points);
  series->setColor(kRuleColours[static_cast<std::size_t>(rule)]);
  return series;
}

}  // namespace

// Each value's fall from the highest value so far, as a fraction, with one entry per value. For 1,
// 1.2 and 0.9 the peaks are 1, 1.2 and 1.2, and the drawdowns 0, 0 and 0.25. The peak starts at 0,
// so while no value has been positive the drawdown is 0.
std::vector<Extended> Drawdowns(const std::vector<Extended>& values) {
  std::vector<Extended> result;
  result.reserve(values.size());
  Extended peak = 0.0L;
  for (const Extended value : values) {
    peak = std::max(peak, value);
    result.push_back(peak > 0.0L ? 1.0L - value / peak : 0.0L);
  }
  return result;
}

BacktestCharts::BacktestCharts(std::vector<std::int64_t> days, QWidget* parent)
    : QWidget(parent), days_(std::move(days)) {
  value_ = NewChart(QStringLiteral("Стоимость портфеля (в начале 1)"));
  drawdown_ = NewChart(QStringLiteral("Просадка от наибольшей стоимости, %"));
  // The value chart's legend already names the rules, in the same colours used here.
  drawdown_->legend()->hide();
  valueView_ = new QChartView(value_, this);
  valueView_->setObjectName(QStringLiteral("backtestChart"));
  valueView_->setAccessibleName(QStringLiteral("График стоимости портфелей"));
  drawdownView_ = new QChartView(drawdown_, this);
  drawdownView_->setObjectName(QStringLiteral("backtestDrawdownChart"));
  drawdownView_->setAccessibleName(QStringLiteral("График просадок портфелей"));
  for (QChartView* view : {valueView_, drawdownView_}) view->setRenderHint(QPainter::Antialiasing);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(valueView_);
  splitter->addWidget(drawdownView_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
}

// Period r uses days_[r - 1]. With dates, day 19000 maps to 19000 × 86400000 + 43200000 ms;
// without dates, x is r itself.
qreal BacktestCharts::X(std::size_t r) const {
  // Noon UTC: the day stays the same in the time zones the axis may show it in.
  if (HasDates()) return static_cast<qreal>(days_[r - 1] * kDayMs + kDayMs / 2);
  return static_cast<qreal>(r);
}

// Both charts build their own axis from the same periods, so their x ranges match.
QAbstractAxis* BacktestCharts::NewXAxis(std::size_t first, std::size_t last) const {
  if (HasDates()) {
    auto* axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("dd.MM.yyyy"));
    axis->setTickCount(6);
    axis->setTitleText(QStringLiteral("Дата"));
    axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(X(first)), Qt::UTC),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(X(last)), Qt::UTC));
    return axis;
  }
  auto* axis = new QValueAxis;
  axis->setTitleText(QStringLiteral("Доходность (номер периода)"));
  axis->setLabelFormat(QStringLiteral("%d"));
  axis->setRange(X(first), X(last));
  return axis;
}

void BacktestCharts::Show(const std::vector<RuleRun>& runs, std::size_t window, bool logScale) {
  ClearChart(value_);
  ClearChart(drawdown_);
  // With no runs both charts stay empty, and runs.front() below is never reached.
  if (runs.empty()) return;
  FillValues(runs, window, logScale);
  FillDrawdowns(runs, window);
}

void BacktestCharts::FillValues(const std::vector<RuleRun>& runs, std::size_t window,
                                bool logScale) {
  // The axis spans the periods window through window plus the first run's length minus 1; a window
  // of 12 with 100 values gives 12 to 111.
  QAbstractAxis* x = NewXAxis(window, window + runs.front().values.size() - 1);
  value_->addAxis(x, Qt::AlignBottom);
  QAbstractAxis* y = nullptr;
  if (logScale) {
    auto* axis = new QLogValueAxis;
    axis->setBase(10);
    axis->setLabelFormat(QStringLiteral("%.2f"));
    y = axis;
  } else {
    y = new QValueAxis;
  }
  y->setTitleText(QStringLiteral("Стоимость"));
  value_->addAxis(y, Qt::AlignLeft);
  // Both bounds start at 1, the starting value, so the range always includes it. Values from 0.8
  // to 1.5 give a range of 0.76 to 1.575.
  Extended low = 1.0L;
  Extended high = 1.0L;
  for (const RuleRun& run : runs) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(run.values.size()));
    for (std::size_t k = 0; k < run.values.size(); ++k) {
      // A log axis takes positive values only; a value wiped out is drawn at its floor.
      const Extended value = logScale ? std::max(run.values[k], 1e-6L) : run.values[k];
      points.append(QPointF(X(window + k), static_cast<double>(value)));
      low = std::min(low, value);
      high = std::max(high, value);
    }
    QLineSeries* series = RuleSeries(run.rule, points);
    value_->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  y->setRange(static_cast<double>(low) * 0.95, static_cast<double>(high) * 1.05);
}

// Drawn downwards, in per cent: a fall of 12 % is at -12.
void BacktestCharts::FillDrawdowns(const std::vector<RuleRun>& runs, std::size_t window) {
  QAbstractAxis* x = NewXAxis(window, window + runs.front().values.size() - 1);
  drawdown_->addAxis(x, Qt::AlignBottom);
  auto* y = new QValueAxis;
  drawdown_->addAxis(y, Qt::AlignLeft);
  // Starts at 0, so an x run with no fall at all leaves it there.
  double deepest = 0.0;
  for (const RuleRun& run : runs) {
    const std::vector<Extended> drawdowns = Drawdowns(run.values);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(drawdowns.size()));
    for (std::size_t k = 0; k < drawdowns.size(); ++k) {
      const double depth = -static_cast<double>(drawdowns[k] * 100);
      points.append(QPointF(X(window + k), depth));
      deepest = std::min(deepest, depth);
    }
    QLineSeries* series = RuleSeries(run.rule, points);
    drawdown_->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  // With no fall the axis still shows -1 to 0. Otherwise it reaches 5 % past the deepest point: a
  // deepest -20 gives -21 to 0.
  y->setRange(deepest < 0 ? deepest * 1.05 : -1.0, 0.0);
}

}  // namespace kelvora
