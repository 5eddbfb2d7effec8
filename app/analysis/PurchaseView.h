#pragma once

// «Покупка»: the weights of an answer the window shows made into an order in whole lots for
// a budget. The user types the budget and edits each security's price and lot size (filled
// from the problem); the order (lots, amount, realised weight, deviation from the target
// amount), the cash left and the tracking risk are computed off the main thread and can be
// copied or saved as CSV. Bad input is told naming the security.

#include <QWidget>
#include <memory>
#include <vector>

#include "app/analysis/AnalysisData.h"
#include "calc/LotAllocation.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelvora {

class PurchaseJob;

class PurchaseView : public QWidget {
  Q_OBJECT
 public:
  explicit PurchaseView(QWidget* parent = nullptr);
  ~PurchaseView() override;

  // A completed run: its answers to choose from, the problem's prices and lots (texts as
  // the window shows numbers); an order is made again at once when a budget is typed.
  void ShowAnalysis(const AnalysisData& analysis);
  // Reads the fields and starts the order, or says what is wrong.
  void Compose();
  bool Pending() const;

  // The order as the table shows it: tab-separated (for the clipboard), or CSV to `path`.
  QString OrderText() const;
  bool Save(const QString& path) const;

  QLineEdit* Budget() const { return budget_; }
  QComboBox* Answer() const { return answer_; }
  QTableWidget* Prices() const { return prices_; }
  QTableWidget* Order() const { return order_; }
  QLabel* Cash() const { return cash_; }
  QLabel* Risk() const { return risk_; }
  QLabel* Message() const { return message_; }

 signals:
  // The user changed a price or a lot: the texts of every security, as typed.
  void OrderTextsEdited(const std::vector<std::string>& prices,
                        const std::vector<std::string>& lots);

 private:
  void CreateControls();
  void FillPrices();
  const std::vector<Extended>* ChosenWeights() const;
  void ShowOrder(std::shared_ptr<const LotOrder> order);
  void ShowMessage(const QString& text);
  void AskSave();
  std::vector<QStringList> Rows() const;

  QLineEdit* budget_ = nullptr;
  QComboBox* answer_ = nullptr;
  QTableWidget* prices_ = nullptr;
  QTableWidget* order_ = nullptr;
  QLabel* cash_ = nullptr;
  QLabel* risk_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* compose_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* save_ = nullptr;
  PurchaseJob* job_ = nullptr;
  AnalysisData analysis_;
  // The weights of each answer in the chooser, in its order.
  std::vector<std::vector<Extended>> answers_;
  LotOrderInput asked_;  // the input of the order under way or shown
  bool filling_ = false;
};

}  // namespace kelvora
