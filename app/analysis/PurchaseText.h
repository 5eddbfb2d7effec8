#pragma once

// The «Покупка» tab's reading of what the user typed (the budget, the prices, the lots) and
// its words for an order refused, each naming the security at fault.

#include <QString>
#include <QStringList>
#include <string>
#include <variant>
#include <vector>

#include "calc/LotAllocation.h"

namespace kelvora {

struct PurchaseEntry {
  QString budget;
  QStringList prices;  // one per security; empty: not given
  QStringList lots;    // one per security; empty: a lot of one
  std::vector<Extended> weights;
  std::vector<std::string> names;  // empty, or one per security
};

// The order's input, or a message naming the field and the security: a budget not typed or
// not a number, a price or a lot that is no number. Numbers take ',' or '.' as their mark.
std::variant<LotOrderInput, QString> ReadPurchase(const PurchaseEntry& entry, char separator);

// Why the order was not made: a price not given or not positive, a lot that is not a whole
// positive number, a budget below every lot (the security named as in the tables).
QString PurchaseRefusalText(const LotOrder& order, const LotOrderInput& input,
                            const std::vector<std::string>& names, char separator);

// «бумага 2 (ГМК)», or «бумага 2» without a name.
QString PurchaseSecurityText(const std::vector<std::string>& names, std::uint32_t i);

}  // namespace kelvora
