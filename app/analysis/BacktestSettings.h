#pragma once

// The backtest window's choices: the rules, the estimation window (rolling or growing), the
// rebalance period, the target, the risk-free rate and the costs. Every change is signalled,
// so that the window computes again.

#include <QString>
#include <QWidget>
#include <optional>

#include "backtest/Backtest.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace kelvora {

// What the settings read: the options (window, growth, period, rules, target, cost, rate),
// or, when a field does not read or no rule can run, the sentence that says so.
struct BacktestChoice {
  std::optional<BacktestOptions> options;
  QString error;
  // Rules chosen that need a target while none is given: left out, and said.
  bool targetRulesLeftOut = false;
};

class BacktestSettings : public QWidget {
  Q_OBJECT
 public:
  // Expects: the history's returns and securities, and its periods per year (for the default
  // window of a year and the monthly rebalance).
  BacktestSettings(int returns, int securities, int periodsPerYear, QWidget* parent = nullptr);

  // The estimator's own choices (periods per year, shrinkage) are the caller's.
  BacktestChoice Read() const;

  QSpinBox* WindowBox() const { return window_; }
  QCheckBox* ExpandingBox() const { return expanding_; }
  QSpinBox* EveryBox() const { return every_; }
  QLineEdit* TargetEdit() const { return target_; }
  QLineEdit* RiskFreeEdit() const { return riskFree_; }
  QDoubleSpinBox* CostBox() const { return cost_; }
  QCheckBox* RuleBox(BacktestRule rule) const;

 signals:
  void Changed();

 private:
  QSpinBox* window_ = nullptr;
  QCheckBox* expanding_ = nullptr;
  QSpinBox* every_ = nullptr;
  QLineEdit* target_ = nullptr;
  QLineEdit* riskFree_ = nullptr;
  QDoubleSpinBox* cost_ = nullptr;
  std::vector<QCheckBox*> rules_;
};

}  // namespace kelvora
