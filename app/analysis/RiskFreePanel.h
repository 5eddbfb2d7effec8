#pragma once

// The analysis window's row for the risk-free rate: the field «Безрисковая ставка» (numbers
// with the program's decimal separator) and the choice of what the run's target means there.

#include <QWidget>
#include <optional>

#include "app/analysis/RiskFreeView.h"
#include "platform/Extended.h"

class QComboBox;
class QLineEdit;

namespace kelvora {

class RiskFreePanel : public QWidget {
  Q_OBJECT
 public:
  explicit RiskFreePanel(QWidget* parent = nullptr);

  // The typed rate; nothing while the field is empty or holds no number yet ("-", ",").
  std::optional<Extended> Rate() const;
  TargetMeaning Meaning() const;

  QLineEdit* RateEdit() const { return rate_; }
  QComboBox* MeaningBox() const { return meaning_; }

 signals:
  // The rate or the meaning changed.
  void Changed();

 private:
  QLineEdit* rate_ = nullptr;
  QComboBox* meaning_ = nullptr;
};

}  // namespace kelvora
