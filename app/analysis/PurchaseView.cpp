/*
 * Builds the «Покупка» tab and drives one order at a time. ShowAnalysis loads the answers' weights
 * into the chooser and the prices into the table. Compose gathers the budget, the chosen weights
 * and every row's price and lot, reads them through ReadPurchase, keeps the input in asked_ and
 * hands it to PurchaseJob. The job's Ready reaches ShowOrder, which fills the order table and the
 * cash, risk and message labels from that asked_. The filling_ flag stops the chooser's and the
 * table's signals from recomposing while ShowAnalysis refills them.
 */
#include "app/analysis/PurchaseView.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/analysis/PurchaseJob.h"
#include "app/analysis/PurchaseNumberFilter.h"
#include "app/analysis/PurchaseText.h"
#include "app/analysis/ViewExport.h"
#include "calc/ResultFormat.h"
#include "platform/DecimalSeparator.h"
#include "qtplatform/UserSettings.h"

namespace kelvora {

namespace {

// Column 0 of the prices table holds the read-only security label.
constexpr int kPriceColumn = 1;
constexpr int kLotColumn = 2;

QString Number(Extended value) {
  return QString::fromStdString(ResultNumberText(value, DecimalSeparator()));
}

// Clears only the editable flag; the item's other flags stay.
QTableWidgetItem* Fixed(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

QTableWidget* Table(const char* objectName, const QString& name, const QStringList& headers,
                    QWidget* parent) {
  // Starts with no rows; the column count comes from the headers, and the last column stretches to
  // fill the width.
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(QLatin1String(objectName));
  table->setAccessibleName(name);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

QPushButton* Button(const QString& text, const char* objectName, const QString& tip,
                    QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(objectName));
  button->setToolTip(tip);
  button->setAccessibleName(text);
  button->setAccessibleDescription(tip);
  return button;
}

QString Cell(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  // After setRowCount a cell has no item until one is set, so a missing item reads as empty.
  return item != nullptr ? item->text() : QString();
}

}  // namespace

PurchaseView::PurchaseView(QWidget* parent) : QWidget(parent) {
  CreateControls();
}

PurchaseView::~PurchaseView() = default;

void PurchaseView::CreateControls() {
  setObjectName(QStringLiteral("purchaseView"));
  const char separator = DecimalSeparator();
  budget_ = new QLineEdit(this);
  budget_->setObjectName(QStringLiteral("budgetEdit"));
  budget_->setAccessibleName(QStringLiteral("Бюджет покупки"));
  budget_->setToolTip(
      QStringLiteral("Сколько денег потратить на покупку, ₽"));
  // The budget takes a decimal mark; in the prices table only the lot column is whole.
  budget_->setValidator(new PurchaseNumberFilter(false, separator, budget_));
  auto* budgetLabel = new QLabel(QStringLiteral("&Бюджет:"), this);
  budgetLabel->setBuddy(budget_);
  answer_ = new QComboBox(this);
  answer_->setObjectName(QStringLiteral("purchaseAnswer"));
  answer_->setAccessibleName(QStringLiteral("Чьи веса покупать"));
  auto* answerLabel = new QLabel(QStringLiteral("&Веса:"), this);
  answerLabel->setBuddy(answer_);
  compose_ = Button(QStringLiteral("Составить заявку"), "composeButton",
                    QStringLiteral("Составить заявку в целых лотах на бюджет"), this);

  prices_ = Table("pricesTable", QStringLiteral("Цены и лоты бумаг"),
                  {QStringLiteral("Бумага"), QStringLiteral("Цена"), QStringLiteral("Лот")}, this);
  prices_->setItemDelegate(new PurchaseCellDelegate(kLotColumn, separator, prices_));
  order_ = Table("orderTable", QStringLiteral("Заявка"),
                 {QStringLiteral("Бумага"), QStringLiteral("Лотов"), QStringLiteral("Сумма"),
                  QStringLiteral("Доля"), QStringLiteral("Отклонение")},
                 this);
  // The order table is only shown, never typed into.
  order_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  cash_ = new QLabel(this);
  cash_->setObjectName(QStringLiteral("cashLabel"));
  cash_->setAccessibleDescription(QStringLiteral("Остаток денег"));
  cash_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  risk_ = new QLabel(this);
  risk_->setObjectName(QStringLiteral("trackingRiskLabel"));
  risk_->setAccessibleDescription(QStringLiteral("Риск отклонения от весов"));
  risk_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("purchaseMessage"));
  message_->setAccessibleDescription(QStringLiteral("Сообщение о заявке"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  copy_ = Button(QStringLiteral("Копировать"), "copyOrderButton",
                 QStringLiteral("Копировать заявку в буфер обмена"), this);
  save_ = Button(QStringLiteral("Сохранить заявку…"), "saveOrderButton",
                 QStringLiteral("Сохранить заявку в CSV"), this);

  // The job is a child of the view, so it is destroyed with the view, stopping and waiting for its
  // work.
  job_ = new PurchaseJob(this);
  connect(job_, &PurchaseJob::Ready, this,
          [this](std::shared_ptr<const LotOrder> order) { ShowOrder(std::move(order)); });
  connect(compose_, &QPushButton::clicked, this, [this] { Compose(); });
  connect(budget_, &QLineEdit::returnPressed, this, [this] { Compose(); });
  // Only a user's choice recomposes, and only once a budget is typed; ShowAnalysis's clear and
  // addItem run with filling_ set.
  connect(answer_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_ && !budget_->text().isEmpty()) Compose();
  });
  connect(prices_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Edits of the label column, or made while FillPrices runs, are ignored.
    if (filling_ || item->column() == 0) return;
    std::vector<std::string> prices;
    std::vector<std::string> lots;
    for (int row = 0; row < prices_->rowCount(); ++row) {
      prices.push_back(Cell(prices_, row, kPriceColumn).trimmed().toStdString());
      lots.push_back(Cell(prices_, row, kLotColumn).trimmed().toStdString());
    }
    // A row with nothing typed is no row: the problem is saved without it.
    const auto none = [](const std::vector<std::string>& texts) {
      return std::all_of(texts.begin(), texts.end(), [](const auto& t) { return t.empty(); });
    };
    // A column with every cell blank is stored as an empty list, so the problem carries no prices
    // or no lots at all.
    if (none(prices)) prices.clear();
    if (none(lots)) lots.clear();
    // Kept in analysis_ so that a later ShowAnalysis for the same securities, bringing none of its
    // own, keeps what was typed here.
    analysis_.prices = prices;
    analysis_.lots = lots;
    emit OrderTextsEdited(prices, lots);
    if (!budget_->text().isEmpty()) Compose();
  });
  connect(copy_, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(OrderText()); });
  connect(save_, &QPushButton::clicked, this, [this] { AskSave(); });

  auto* fields = new QHBoxLayout();
  fields->addWidget(budgetLabel);
  fields->addWidget(budget_, 1);
  fields->addWidget(answerLabel);
  fields->addWidget(answer_, 1);
  fields->addWidget(compose_);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("purchaseSplitter"));
  splitter->addWidget(prices_);
  splitter->addWidget(order_);
  // Extra width is shared 2 to 3 between the prices table and the order table.
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);
  auto* summary = new QHBoxLayout();
  summary->addWidget(cash_);
  summary->addWidget(risk_, 1);
  summary->addWidget(copy_);
  summary->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(splitter, 1);
  layout->addLayout(summary);
  layout->addWidget(message_);
  ShowMessage(QStringLiteral("Введите бюджет покупки"));
}

void PurchaseView::ShowAnalysis(const AnalysisData& analysis) {
  // Compared before analysis_ is overwritten, as are the typed texts copied on the next lines.
  const bool sameSecurities =
      analysis.count == analysis_.count && analysis.names == analysis_.names;
  std::vector<std::string> typedPrices = analysis_.prices;
  std::vector<std::string> typedLots = analysis_.lots;
  analysis_ = analysis;
  // Prices typed here for the same securities stay when the problem gives none.
  if (sameSecurities && analysis_.prices.empty() && analysis_.lots.empty()) {
    analysis_.prices = std::move(typedPrices);
    analysis_.lots = std::move(typedLots);
  }
  filling_ = true;
  // The chooser's index is restored after refilling when it still exists, so switching runs keeps
  // the user's answer where it can.
  const int chosen = answer_->currentIndex();
  answer_->clear();
  answers_.clear();
  // answers_ follows the chooser item for item: the unconstrained weights first, then the
  // long-only ones, each only when present. With neither, ChosenWeights is null and Compose says
  // there are no weights.
  if (analysis.run.HasWeights()) {
    answer_->addItem(QStringLiteral("Без ограничений"));
    answers_.push_back(analysis.run.weights);
  }
  if (analysis.longOnlyAtTarget) {
    answer_->addItem(QStringLiteral("Без коротких продаж"));
    answers_.push_back(analysis.longOnlyAtTarget->weights);
  }
  if (chosen >= 0 && chosen < answer_->count()) answer_->setCurrentIndex(chosen);
  FillPrices();
  filling_ = false;
  // Without a budget, any order under way is dropped and the old order table is emptied, since it
  // belonged to the previous analysis.
  if (!budget_->text().isEmpty()) {
    Compose();
  } else {
    job_->Cancel();
    order_->setRowCount(0);
  }
}

void PurchaseView::FillPrices() {
  // Rows follow the analysis's count, and SecurityLabel takes the number counted from one. A price
  // or lot missing from analysis_ leaves its cell blank.
  const int count = analysis_.count;
  prices_->setRowCount(count);
  for (int row = 0; row < count; ++row) {
    const auto i = static_cast<std::size_t>(row);
    prices_->setItem(row, 0, Fixed(QString::fromStdString(analysis_.SecurityLabel(row + 1))));
    prices_->setItem(row, kPriceColumn,
                     new QTableWidgetItem(i < analysis_.prices.size()
                                              ? QString::fromStdString(analysis_.prices[i])
                                              : QString()));
    prices_->setItem(
        row, kLotColumn,
        new QTableWidgetItem(i < analysis_.lots.size() ? QString::fromStdString(analysis_.lots[i])
                                                       : QString()));
  }
}

const std::vector<Extended>* PurchaseView::ChosenWeights() const {
  // Points into answers_ and stays valid until the next ShowAnalysis clears it; an index of -1, as
  // in an empty chooser, gives null.
  const int index = answer_->currentIndex();
  if (index < 0 || index >= static_cast<int>(answers_.size())) return nullptr;
  return &answers_[static_cast<std::size_t>(index)];
}

bool PurchaseView::Pending() const {
  return job_->Pending();
}

void PurchaseView::Compose() {
  // The previous result is cleared first, so a failed read never leaves an old order beside the
  // new message.
  order_->setRowCount(0);
  cash_->clear();
  risk_->clear();
  const std::vector<Extended>* weights = ChosenWeights();
  if (weights == nullptr) {
    job_->Cancel();
    ShowMessage(QStringLiteral("Нет весов: расчёт не дал портфеля"));
    return;
  }
  PurchaseEntry entry;
  entry.budget = budget_->text();
  entry.weights = *weights;
  entry.names = analysis_.names;
  for (int row = 0; row < prices_->rowCount(); ++row) {
    entry.prices << Cell(prices_, row, kPriceColumn);
    entry.lots << Cell(prices_, row, kLotColumn);
  }
  auto input = ReadPurchase(entry, DecimalSeparator());
  if (const auto* message = std::get_if<QString>(&input)) {
    // Cancelling stops a still-running job from replacing this message with its order.
    job_->Cancel();
    ShowMessage(*message);
    return;
  }
  // asked_ is what ShowOrder and the refusal text measure the order against, so it is set just
  // before the job starts from it.
  asked_ = std::move(std::get<LotOrderInput>(input));
  ShowMessage(QStringLiteral("Заявка составляется…"));
  job_->Start(asked_, analysis_.cov);
}

void PurchaseView::ShowOrder(std::shared_ptr<const LotOrder> order) {
  // A refused order leaves the table empty, as Compose cleared it.
  if (order->status != LotAllocationStatus::Solved) {
    ShowMessage(PurchaseRefusalText(*order, asked_, analysis_.names, DecimalSeparator()));
    return;
  }
  const auto count = static_cast<int>(order->lots.size());
  order_->setRowCount(count);
  for (int row = 0; row < count; ++row) {
    const auto i = static_cast<std::size_t>(row);
    // Deviation is the amount minus the target amount: weight 0.25 on a budget of 10000 targets
    // 2500, so 2400 spent shows -100.
    const Extended target = asked_.weights[i] * asked_.budget;
    order_->setItem(row, 0, Fixed(QString::fromStdString(analysis_.SecurityLabel(row + 1))));
    order_->setItem(row, 1, Fixed(QString::number(order->lots[i])));
    order_->setItem(row, 2, Fixed(Number(order->amounts[i])));
    order_->setItem(row, 3, Fixed(Number(order->weights[i])));
    order_->setItem(row, 4, Fixed(Number(order->amounts[i] - target)));
  }
  cash_->setText(QStringLiteral("Остаток: ") + Number(order->cash));
  // A NaN tracking risk shows as a dash.
  risk_->setText(QStringLiteral("Риск отклонения: ") + (std::isnan(order->trackingRisk)
                                                            ? QStringLiteral("—")
                                                            : Number(order->trackingRisk)));
  // Spent is the budget less the cash left; an unproven order adds a note that the search stopped
  // on time with the best order found.
  ShowMessage(QStringLiteral("Потрачено %1, отклонение от целевых сумм %2%3")
                  .arg(Number(asked_.budget - order->cash), Number(order->deviation),
                       order->proven ? QString()
                                     : QStringLiteral(" (поиск прерван по времени: лучшая "
                                                      "найденная заявка)")));
}

void PurchaseView::ShowMessage(const QString& text) {
  message_->setText(text);
  message_->setAccessibleName(text);
}

std::vector<QStringList> PurchaseView::Rows() const {
  std::vector<QStringList> rows;
  QStringList header;
  // Rows are the header, then each shown row cell by cell. When there is an order, a cash row
  // follows with its amount in the Сумма column: "Остаток: 12,5" gives "12,5".
  for (int c = 0; c < order_->columnCount(); ++c) header << order_->horizontalHeaderItem(c)->text();
  rows.push_back(header);
  for (int r = 0; r < order_->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < order_->columnCount(); ++c) row << Cell(order_, r, c);
    rows.push_back(row);
  }
  if (order_->rowCount() > 0) {
    rows.push_back(
        {QStringLiteral("Остаток"), QString(), cash_->text().section(QStringLiteral(": "), 1)});
  }
  return rows;
}

QString PurchaseView::OrderText() const {
  QString text;
  // A tab goes between cells and a newline after each row, header and cash row included.
  for (const QStringList& row : Rows()) text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
  return text;
}

bool PurchaseView::Save(const QString& path) const {
  return SaveCsvRows(path, Rows());
}

void PurchaseView::AskSave() {
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить заявку"), LastFolder(),
                                   QStringLiteral("Таблица CSV (*.csv)"));
  // An empty path means the dialog was cancelled. The folder is remembered only for a chosen path,
  // and a failed write is told in the message line.
  if (path.isEmpty()) return;
  RememberFolder(path);
  if (!Save(path)) ShowMessage(QStringLiteral("Не удалось сохранить заявку в ") + path);
}

}  // namespace kelvora
