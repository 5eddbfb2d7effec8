#pragma once

// «Проверка на истории»: the rules replayed over an imported price history (backtest/), the
// value of each rule as a line (a log scale on demand) and a table of its statistics, with CSV,
// PNG and SVG export. The backtest runs on a pool thread with a progress bar and can be
// stopped; closing the window stops it and waits for it.

#include <QWidget>
#include <atomic>
#include <memory>

#include "backtest/BacktestHistory.h"

class QChart;
class QChartView;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
template <typename T>
class QFutureWatcher;

namespace kelvora {

class BacktestWindow : public QWidget {
  Q_OBJECT
 public:
  // Expects: a history whose check estimated; `names` one per security or none.
  BacktestWindow(BacktestHistory history, std::vector<std::string> names,
                 QWidget* parent = nullptr);
  ~BacktestWindow() override;

  // Starts a backtest with the settings shown (stopping one that runs); a target that does
  // not read is said in the status line and nothing starts.
  void Start();
  void Stop();
  bool Running() const;

  // PNG or SVG of the chart by the suffix; CSV of the table. False when not written.
  bool SaveChart(const QString& path) const;
  bool SaveTable(const QString& path) const;

  QChart* Chart() const { return chart_; }
  QTableWidget* Table() const { return table_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* Status() const { return status_; }
  QSpinBox* WindowBox() const { return window_; }
  QSpinBox* EveryBox() const { return every_; }
  QLineEdit* TargetEdit() const { return target_; }
  QDoubleSpinBox* CostBox() const { return cost_; }
  QCheckBox* LogScale() const { return logScale_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void Finished();
  void ShowResult(const BacktestResult& result);
  void FillChart();
  void FillTable();

  BacktestHistory history_;
  std::vector<std::string> names_;
  BacktestOptions options_;
  BacktestResult result_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::shared_ptr<std::atomic<std::size_t>> done_;
  std::shared_ptr<std::atomic<std::size_t>> total_;
  QFutureWatcher<BacktestResult>* watcher_ = nullptr;
  QTimer* poll_ = nullptr;

  QSpinBox* window_ = nullptr;
  QSpinBox* every_ = nullptr;
  QLineEdit* target_ = nullptr;
  QDoubleSpinBox* cost_ = nullptr;
  QCheckBox* logScale_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace kelvora
