#pragma once

// The backtest's two charts, one above the other: each rule's value (a log scale on demand)
// and, below it, its drawdown from the highest value before, both against the history's dates
// when it has them, else against the number of the return.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "backtest/Backtest.h"

class QAbstractAxis;
class QChart;
class QChartView;

namespace kelvora {

// Per value, how far it lies below the highest value up to it: 1 - V_t / max_{s <= t} V_s.
std::vector<Extended> Drawdowns(const std::vector<Extended>& values);

class BacktestCharts : public QWidget {
 public:
  // `days`: per return of the history, the day number of its date (days since 1970-01-01);
  // empty for a history without dates.
  explicit BacktestCharts(std::vector<std::int64_t> days, QWidget* parent = nullptr);

  // Draws the runs, whose values start at decision `window`; nothing for no runs.
  void Show(const std::vector<RuleRun>& runs, std::size_t window, bool logScale);

  QChart* ValueChart() const { return value_; }
  QChart* DrawdownChart() const { return drawdown_; }
  bool HasDates() const { return !days_.empty(); }

 private:
  // The position of return r (from 1) on the x axis: its date or its number.
  qreal X(std::size_t r) const;
  QAbstractAxis* NewXAxis(std::size_t first, std::size_t last) const;
  void FillValues(const std::vector<RuleRun>& runs, std::size_t window, bool logScale);
  void FillDrawdowns(const std::vector<RuleRun>& runs, std::size_t window);

  std::vector<std::int64_t> days_;
  QChart* value_ = nullptr;
  QChart* drawdown_ = nullptr;
  QChartView* valueView_ = nullptr;
  QChartView* drawdownView_ = nullptr;
};

}  // namespace kelvora
