/*
 * Turns the limits check's codes into the dialog's sentences. LimitWords names one limit,
 * numbering securities from 1 and naming groups by their quoted name when the name list reaches
 * that far. VerdictText picks a sentence by the verdict's status. For a contradiction it adds
 * Reason's cause and lists every limit involved through Listed. MemberListError does the same for
 * a group's member list.
 */
#include "LimitsText.h"

#include <QStringList>

namespace kelvora {
namespace {

QString GroupName(std::uint32_t index, const std::vector<std::string>& names) {
  // An index past the name list falls back to its number from 1: with one name, index 2 shows as
  // 3.
  if (index < names.size()) return QStringLiteral("«%1»").arg(QString::fromStdString(names[index]));
  return QString::number(index + 1);
}

QString Listed(const std::vector<LimitRef>& limits, const std::vector<std::string>& names) {
  QStringList words;
  for (const LimitRef& limit : limits) words << LimitWords(limit, names);
  return words.join(QStringLiteral(", "));
}

// The first group the contradiction names, or the first security.
std::uint32_t First(const Infeasibility& found, bool group) {
  for (const LimitRef& limit : found.limits) {
    const bool isGroup = limit.kind == LimitKind::GroupLower || limit.kind == LimitKind::GroupUpper;
    // The first limit of the requested kind wins, in the order the check listed them.
    if (isGroup == group) return limit.index;
  }
  // With no limit of that kind the answer is 0, which shows as security 1, or as the first group.
  return 0;
}

QString Reason(const Infeasibility& found, const std::vector<std::string>& names) {
  switch (found.kind) {
    case InfeasibleKind::BoundsCrossed:
      return QStringLiteral("мин. доля бумаги %1 больше макс. доли").arg(First(found, false) + 1);
    case InfeasibleKind::LowerSumAboveOne:
      return QStringLiteral("мин. доли бумаг в сумме больше 1");
    case InfeasibleKind::UpperSumBelowOne:
      return QStringLiteral("макс. доли бумаг в сумме меньше 1");
    case InfeasibleKind::GroupLimitsCrossed:
      return QStringLiteral("мин. доля группы %1 больше макс. доли")
          .arg(GroupName(First(found, true), names));
    case InfeasibleKind::GroupAgainstMembers:
      return QStringLiteral("предел группы %1 недостижим при долях её бумаг")
          .arg(GroupName(First(found, true), names));
    case InfeasibleKind::GroupAgainstBudget:
      return QStringLiteral("предел группы %1 вместе с долями остальных бумаг не даёт в сумме 1")
          .arg(GroupName(First(found, true), names));
    case InfeasibleKind::GroupsConflict:
      return QStringLiteral("пределы групп противоречат друг другу");
    case InfeasibleKind::General:
      break;
  }
  // General, and any kind the switch lets fall through, gets the sentence that names no cause.
  return QStringLiteral("ни один портфель не выполняет их все");
}

}  // namespace

QString LimitWords(const LimitRef& limit, const std::vector<std::string>& groupNames) {
  switch (limit.kind) {
    case LimitKind::SecurityLower:
      return QStringLiteral("мин. доля бумаги %1").arg(limit.index + 1);
    case LimitKind::SecurityUpper:
      return QStringLiteral("макс. доля бумаги %1").arg(limit.index + 1);
    case LimitKind::GroupLower:
      return QStringLiteral("мин. доля группы %1").arg(GroupName(limit.index, groupNames));
    case LimitKind::GroupUpper:
      break;
  }
  // GroupUpper breaks out of the switch to this line.
  return QStringLiteral("макс. доля группы %1").arg(GroupName(limit.index, groupNames));
}

QString VerdictText(const LimitsVerdict& verdict, const std::vector<std::string>& groupNames) {
  switch (verdict.status) {
    case LimitsVerdict::Status::Compatible:
      return QStringLiteral("Ограничения совместимы");
    case LimitsVerdict::Status::NotANumber: {
      QString what = LimitWords(verdict.limit, groupNames);
      // The limit's words open this sentence, so their first letter is raised: «мин. доля бумаги
      // 2» becomes «Мин. доля бумаги 2».
      what[0] = what[0].toUpper();
      return QStringLiteral("%1 — не число: «%2»").arg(what, QString::fromStdString(verdict.text));
    }
    case LimitsVerdict::Status::NoMembers:
      return QStringLiteral("В группе %1 нет бумаг")
          .arg(GroupName(verdict.limit.index, groupNames));
    case LimitsVerdict::Status::Invalid:
      return QStringLiteral("Ограничение задано неверно: %1")
          .arg(LimitWords(verdict.limit, groupNames));
    case LimitsVerdict::Status::Contradictory:
      break;
  }
  // Contradictory ends up here: the cause, then in parentheses every limit the contradiction
  // names, e.g. «мин. доли бумаг в сумме больше 1 (мин. доля бумаги 1, мин. доля бумаги 2)».
  return QStringLiteral("Ограничения несовместимы: %1 (%2)")
      .arg(Reason(verdict.infeasibility, groupNames),
           Listed(verdict.infeasibility.limits, groupNames));
}

QString MemberListError(const MemberList& list, const std::string& groupName) {
  const QString name = QString::fromStdString(groupName);
  const QString bad = QString::fromStdString(list.bad);
  switch (list.status) {
    case MemberList::Status::Read:
      // An empty string means the list was read and there is nothing to report.
      return {};
    case MemberList::Status::OutOfRange:
      return QStringLiteral("В группе «%1» нет такой бумаги: %2").arg(name, bad);
    case MemberList::Status::NotUnderstood:
      break;
  }
  return QStringLiteral("В группе «%1» список бумаг не понят: «%2» (пишите, например, «1-3, 7»)")
      .arg(name, bad);
}

}  // namespace kelvora
