#pragma once

// The words of the «Ограничения» dialog's feasibility line, made from the check's codes and
// the groups' names.

#include <QString>
#include <string>
#include <vector>

#include "LimitsCheck.h"

namespace kelvora {

// «мин. доля бумаги 3», «макс. доля группы «Акции»» (securities from 1).
QString LimitWords(const LimitRef& limit, const std::vector<std::string>& groupNames);

// «Ограничения совместимы», or why not, naming the securities and groups.
QString VerdictText(const LimitsVerdict& verdict, const std::vector<std::string>& groupNames);

// Why a group's member list cannot be read.
QString MemberListError(const MemberList& list, const std::string& groupName);

}  // namespace kelvora
