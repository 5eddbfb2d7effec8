/*
 * Turns the «Покупка» fields into a LotOrderInput, and a refused order into Russian text.
 * ReadPurchase checks the budget, then each security's price and lot in turn, and stops at the
 * first field that is no number. Empty prices become NaN and empty lots one, so the range checks
 * fall to AllocateLots. PurchaseRefusalText then words its status against that same input.
 */
#include "app/analysis/PurchaseText.h"

#include <cmath>
#include <limits>

#include "calc/ResultFormat.h"
#include "platform/NumberText.h"

namespace kelvora {

namespace {

QString Number(Extended value, char separator) {
  return QString::fromStdString(ResultNumberText(value, separator));
}

// The number of a field, or the message saying what was found there.
std::variant<Extended, QString> FieldNumber(const QString& text, char separator,
                                            const QString& what) {
  // Whatever ReadWrittenNumber does not call a number is reported with the text as typed, after
  // the field's name.
  const TWrittenNumber number = ReadWrittenNumber(text.toStdString(), separator);
  if (number.status == TFloatText::Number) return number.value;
  return what + QStringLiteral(": ожидалось число, найдено «") + text + QStringLiteral("»");
}

}  // namespace

QString PurchaseSecurityText(const std::vector<std::string>& names, std::uint32_t i) {
  // Securities are counted from one: index 1 with names {"A",""} gives «бумага 2», and the empty
  // name adds nothing.
  QString text = QStringLiteral("бумага %1").arg(i + 1);
  if (i < names.size() && !names[i].empty())
    text += QStringLiteral(" (") + QString::fromStdString(names[i]) + QStringLiteral(")");
  return text;
}

std::variant<LotOrderInput, QString> ReadPurchase(const PurchaseEntry& entry, char separator) {
  LotOrderInput input;
  input.weights = entry.weights;
  const QString budget = entry.budget.trimmed();
  // An all-blank budget is asked for before anything is read.
  if (budget.isEmpty()) return QStringLiteral("Введите бюджет покупки");
  const auto budgetValue = FieldNumber(budget, separator, QStringLiteral("Бюджет"));
  if (const auto* message = std::get_if<QString>(&budgetValue)) return *message;
  input.budget = std::get<Extended>(budgetValue);
  // The weights fix the count; prices or lots lists shorter than that read as empty fields.
  const auto count = static_cast<std::uint32_t>(entry.weights.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const QString who = PurchaseSecurityText(entry.names, i);
    const QString price = i < entry.prices.size() ? entry.prices[i].trimmed() : QString();
    const QString lot = i < entry.lots.size() ? entry.lots[i].trimmed() : QString();
    if (price.isEmpty()) {
      // NaN marks a price not given, which PurchaseRefusalText tells apart from a typed price that
      // is not positive.
      input.prices.push_back(std::numeric_limits<Extended>::quiet_NaN());
    } else {
      const auto value = FieldNumber(price, separator, QStringLiteral("Цена: ") + who);
      if (const auto* message = std::get_if<QString>(&value)) return *message;
      input.prices.push_back(std::get<Extended>(value));
    }
    if (lot.isEmpty()) {
      // No lot typed means a lot of one.
      input.lots.push_back(1.0L);
    } else {
      const auto value = FieldNumber(lot, separator, QStringLiteral("Лот: ") + who);
      if (const auto* message = std::get_if<QString>(&value)) return *message;
      input.lots.push_back(std::get<Extended>(value));
    }
  }
  return input;
}

QString PurchaseRefusalText(const LotOrder& order, const LotOrderInput& input,
                            const std::vector<std::string>& names, char separator) {
  const QString who = PurchaseSecurityText(names, order.security);
  switch (order.status) {
    case LotAllocationStatus::BadPrice: {
      // Reads input.prices at the order's security, so the input must be the one the order was
      // made from.
      const Extended price = input.prices[order.security];
      return QStringLiteral("Нет цены: ") + who +
             (std::isnan(price) ? QStringLiteral(" — цена не задана")
                                : QStringLiteral(" — цена ") + Number(price, separator) +
                                      QStringLiteral(" не положительна"));
    }
    case LotAllocationStatus::BadLot:
      return QStringLiteral("Размер лота должен быть целым положительным числом: ") + who +
             QStringLiteral(" — лот ") + Number(input.lots[order.security], separator);
    case LotAllocationStatus::BadWeight:
      return QStringLiteral("Вес не число: ") + who;
    case LotAllocationStatus::BudgetTooSmall:
      return QStringLiteral("Бюджета ") + Number(input.budget, separator) +
             QStringLiteral(" не хватает ни на один лот ни одной бумаги");
    case LotAllocationStatus::BadBudget:
      return QStringLiteral("Бюджет должен быть положительным числом");
    // Any other status gets a generic refusal.
    default:
      return QStringLiteral("Заявка не составлена");
  }
}

}  // namespace kelvora
