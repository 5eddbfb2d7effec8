#pragma once

// The words of the constrained answer: a limit's name and why there is no answer, made once
// here from the result's codes and numbers and the groups' names.

#include <string>
#include <vector>

#include "calc/ConstrainedFrontier.h"
#include "calc/WeightLimits.h"

namespace kelvora {

// «наименьшая доля бумаги 3», «наибольшая доля бумаги 3», «нижний предел группы "Акции"»,
// «верхний предел группы "Акции"» (securities from 1; a group without a name by its number).
std::string LimitName(const LimitRef& limit, const std::vector<std::string>& groupNames);

// Why there is no frontier or no portfolio; empty when solved. A range end that is infinite
// shows as −∞ or +∞, the others in the general format with 10 digits and the locale's decimal
// separator.
std::string ConstrainedMessage(const ConstrainedFrontier& frontier,
                               const std::vector<std::string>& groupNames);
std::string ConstrainedMessage(const ConstrainedPortfolio& portfolio,
                               const std::vector<std::string>& groupNames);

}  // namespace kelvora
