#pragma once

// «Проверка на истории»: the rules replayed over an imported price history (backtest/), with
// the choices of rules, window, rebalance period, target, risk-free rate and costs; each rule's
// value (a log scale on demand) and drawdown against the history's dates, and a table of its
// statistics, with CSV, PNG and SVG export. The backtest runs on a pool thread with a progress
// bar and can be stopped; a changed choice stops it and computes again. Closing the window
// stops it and waits for it.

#include <QWidget>
#include <atomic>
#include <memory>

#include "backtest/BacktestHistory.h"

class QChart;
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

class BacktestCharts;
class BacktestSettings;

class BacktestWindow : public QWidget {
  Q_OBJECT
 public:
  // Expects: a history whose check estimated; `names` one per security or none.
  BacktestWindow(BacktestHistory history, std::vector<std::string> names,
                 QWidget* parent = nullptr);
  ~BacktestWindow() override;

  // Starts a backtest with the settings shown (stopping one that runs); a field that does not
  // read is said in the status line and nothing starts. A changed setting calls it shortly
  // after the last change.
  void Start();
  void Stop();
  bool Running() const;
  // Whether a change waits to start a backtest.
  bool StartPending() const;

  // Makes `owner` the window's parent, keeping its place and whether it is shown: the window
  // outlives the dialog that opened it.
  void MoveTo(QWidget* owner);

  // PNG or SVG of both charts by the suffix; CSV of the table. False when not written.
  bool SaveChart(const QString& path) const;
  bool SaveTable(const QString& path) const;

  BacktestSettings* Settings() const { return settings_; }
  BacktestCharts* Charts() const { return charts_; }
  QChart* Chart() const;
  QChart* DrawdownChart() const;
  QTableWidget* Table() const { return table_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* Status() const { return status_; }
  QSpinBox* WindowBox() const;
  QSpinBox* EveryBox() const;
  QLineEdit* TargetEdit() const;
  QDoubleSpinBox* CostBox() const;
  QCheckBox* LogScale() const { return logScale_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void Finished();
  void ShowResult(const BacktestResult& result);
  void FillTable();
  // Per value of a run: its date as the history writes it, or the return's number.
  QString PlaceOf(std::size_t value) const;

  BacktestHistory history_;
  std::vector<std::string> names_;
  BacktestOptions options_;
  bool targetRulesLeftOut_ = false;
  BacktestResult result_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::shared_ptr<std::atomic<std::size_t>> done_;
  std::shared_ptr<std::atomic<std::size_t>> total_;
  QFutureWatcher<BacktestResult>* watcher_ = nullptr;
  QTimer* poll_ = nullptr;
  QTimer* restart_ = nullptr;

  BacktestSettings* settings_ = nullptr;
  QCheckBox* logScale_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  BacktestCharts* charts_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace kelvora
