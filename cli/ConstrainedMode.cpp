/*
 * Solves a problem that carries weight limits for kelvora-solve. SolveProblem reads the numbers
 * and the limit texts, builds the constrained solver inside ConstrainedSolved and computes its
 * frontier once. RunConstrained then takes the portfolio at the target, RunConstrainedFrontier
 * every corner, and RunConstrainedComposition the composition along the frontier. A failure is
 * reported on err under the command name and returned as kExitBadInput or kExitNoSolution, with
 * nothing written to out. JSON from the shared writers gets the binding limits spliced in as a
 * last member.
 */
#include "cli/ConstrainedMode.h"

#include <atomic>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calc/ConstrainedComposition.h"
#include "calc/ConstrainedFrontier.h"
#include "calc/ConstrainedText.h"
#include "calc/RiskContributions.h"
#include "cli/RiskFreeMode.h"
#include "cli/SolveCommand.h"
#include "cli/SolveContributions.h"
#include "platform/NumberText.h"
#include "problem/ProblemValues.h"
#include "problem/QuotedText.h"

namespace kelvora {
namespace {

constexpr const char* kCommandName = "kelvora-solve";
// Infinity stands for a missing bound: minus for a lower limit, plus for an upper one.
constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// An unreadable limit: its name and text.
struct LimitTextError {
  // Thrown by LimitValue and caught only in SolveProblem, which reports it as bad input.
  std::string message;
};

Extended LimitValue(const std::string& text, Extended none, char separator,
                    const std::string& what) {
  // An empty text means no limit on that side.
  if (text.empty()) return none;
  const TWrittenNumber number = ReadWrittenNumber(text, separator);
  if (number.status != TFloatText::Number) {
    throw LimitTextError{what + " не число: " + QuotedText(text)};
  }
  return number.value;
}

// Names count from 1: the third lower bound is reported as "наименьшая доля бумаги 3".
std::vector<Extended> Bounds(const std::vector<std::string>& texts, Extended none, char separator,
                             const char* what) {
  std::vector<Extended> values;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    values.push_back(LimitValue(texts[k], none, separator, what + std::to_string(k + 1)));
  }
  return values;
}

WeightLimits ReadLimits(const ProblemLimits& limits, char separator) {
  WeightLimits values;
  values.lower = Bounds(limits.lower, -kInfinity, separator, "наименьшая доля бумаги ");
  values.upper = Bounds(limits.upper, kInfinity, separator, "наибольшая доля бумаги ");
  for (const ProblemGroup& group : limits.groups) {
    WeightGroup& g = values.groups.emplace_back();
    const std::string named = " группы «" + group.name + "»";
    g.lower = LimitValue(group.lower, -kInfinity, separator, "нижний предел" + named);
    g.upper = LimitValue(group.upper, kInfinity, separator, "верхний предел" + named);
    // Group members are numbered from 1 in the problem and from 0 in the solver.
    for (const int member : group.members)
      g.members.push_back(static_cast<std::uint32_t>(member - 1));
  }
  return values;
}

std::vector<std::string> GroupNames(const ProblemLimits& limits) {
  std::vector<std::string> names;
  for (const ProblemGroup& group : limits.groups) names.push_back(group.name);
  return names;
}

std::string JsonText(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + '"';
}

// GroupUpper, and any value the switch does not name, reads as "group_max".
const char* KindWord(LimitKind kind) {
  switch (kind) {
    case LimitKind::SecurityLower:
      return "min";
    case LimitKind::SecurityUpper:
      return "max";
    case LimitKind::GroupLower:
      return "group_min";
    case LimitKind::GroupUpper:
      break;
  }
  return "group_max";
}

bool OnSecurity(const LimitRef& limit) {
  return limit.kind == LimitKind::SecurityLower || limit.kind == LimitKind::SecurityUpper;
}

// [{"limit": "min", "security": 3}, {"limit": "group_max", "group": "Акции"}, ...]
std::string BindingJson(const std::vector<LimitRef>& binding,
                        const std::vector<std::string>& groups) {
  std::string json = "[";
  for (std::size_t k = 0; k < binding.size(); ++k) {
    const LimitRef& limit = binding[k];
    json += k == 0 ? "" : ", ";
    json += "{\"limit\": \"" + std::string(KindWord(limit.kind)) + "\", ";
    // A security limit's index counts from 0 and is printed from 1; a group limit's index picks
    // its name from `groups`.
    json += OnSecurity(limit) ? "\"security\": " + std::to_string(limit.index + 1)
                              : "\"group\": " + JsonText(groups[limit.index]);
    json += '}';
  }
  return json + ']';
}

// Lines "binding<TAB>min<TAB>3<TAB>" or "binding<TAB>group_max<TAB><TAB>Акции".
std::string BindingTsv(const std::vector<LimitRef>& binding,
                       const std::vector<std::string>& groups) {
  std::string tsv;
  for (const LimitRef& limit : binding) {
    // Each line has four fields: security lines leave the group empty, and group lines leave the
    // security empty.
    tsv += "binding\t" + std::string(KindWord(limit.kind)) + '\t';
    if (OnSecurity(limit)) {
      tsv += std::to_string(limit.index + 1) + "\t\n";
    } else {
      std::string name = groups[limit.index];
      for (char& c : name) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      }
      tsv += "\t" + name + '\n';
    }
  }
  return tsv;
}

// Adds `member` (a "key": value pair) as the last member of the JSON object `json`.
std::string WithMember(std::string json, const std::string& member) {
  // Expects the character before the last '}' to be a newline. Both are dropped along with
  // anything after them, the member is added after a comma, and a newline, '}' and newline close
  // the object again.
  const std::size_t end = json.rfind('}');
  return json.substr(0, end > 0 ? end - 1 : end) + ",\n  " + member + "\n}\n";
}

using Solved = ConstrainedSolved;

// Reads the numbers and the limits and solves; false with the reason on `err` (and `exit`).
bool SolveProblem(const Problem& problem, char separator, bool withTarget, Solved& solved,
                  std::ostream& err, int& exit) {
  // Only RunConstrained reads the target; the frontier and the composition need just the returns
  // and the matrix.
  ProblemValues values =
      withTarget ? ReadProblemValues(problem, separator) : ReadMatrixValues(problem, separator);
  WeightLimits limits;
  try {
    // Only an unreadable limit is caught here; any other exception reaches the caller.
    limits = ReadLimits(problem.limits, separator);
  } catch (const LimitTextError& error) {
    err << kCommandName << ": " << error.message << '\n';
    exit = kExitBadInput;
    return false;
  }
  // Group names, the target and a copy of the matrix are kept before values.cov is moved into the
  // solver; RunConstrained needs the copy for risk contributions.
  solved.groups = GroupNames(problem.limits);
  solved.target = values.targetReturn;
  solved.cov = values.cov;
  solved.solver.emplace(static_cast<std::uint32_t>(values.count), std::move(values.returns),
                        std::move(values.cov), std::move(limits));
  // Never set, so the solve runs to its end.
  const std::atomic<bool> noStop{false};
  const ConstrainedFrontier& frontier = solved.solver->Solve(noStop);
  if (frontier.status != ConstrainedStatus::Solved) {
    err << kCommandName << ": " << ConstrainedMessage(frontier, solved.groups) << '\n';
    exit = kExitNoSolution;
    return false;
  }
  return true;
}

}  // namespace

bool SolveConstrainedProblem(const Problem& problem, char separator, bool withTarget,
                             ConstrainedSolved& solved, std::ostream& err, int& exit) {
  return SolveProblem(problem, separator, withTarget, solved, err, exit);
}

int RunConstrained(const Problem& problem, char separator, ResultOutputFormat format,
                   std::ostream& out, std::ostream& err, std::optional<Extended> rate) {
  Solved solved;
  int exit = kExitSolved;
  if (!SolveProblem(problem, separator, true, solved, err, exit)) return exit;
  const ConstrainedPortfolio portfolio = solved.solver->PortfolioAt(solved.target);
  if (portfolio.status != ConstrainedStatus::Solved) {
    err << kCommandName << ": " << ConstrainedMessage(portfolio, solved.groups) << '\n';
    return kExitNoSolution;
  }
  // The text form shows no contributions, so they are computed only for TSV and JSON.
  const RiskContributions contributions =
      format == ResultOutputFormat::Text
          ? RiskContributions{}
          : ContributionsOf(portfolio.weights,
                            RowMajorCovariance(solved.cov, solved.solver->Count()));
  std::string text = ResultOutputText(portfolio.weights, portfolio.risk, contributions,
                                      problem.names, format, separator);
  text = WithPlainSharpe(std::move(text), format, portfolio.ret, portfolio.risk, rate, separator);
  // TSV gets the binding lines after the result's own lines.
  if (format == ResultOutputFormat::Tsv) text += BindingTsv(portfolio.binding, solved.groups);
  if (format == ResultOutputFormat::Json) {
    text = WithMember(text, "\"binding\": " + BindingJson(portfolio.binding, solved.groups));
  }
  out << text << std::flush;
  return kExitSolved;
}

int RunConstrainedFrontier(const Problem& problem, char separator, ResultOutputFormat format,
                           std::ostream& out, std::ostream& err) {
  Solved solved;
  int exit = kExitSolved;
  if (!SolveProblem(problem, separator, false, solved, err, exit)) return exit;
  const std::vector<ConstrainedCorner>& corners = solved.solver->Frontier().byReturn;
  // shown is sized before any address is taken, so the pointers stay valid while the loop fills
  // it.
  std::vector<CornerPortfolio> shown(corners.size());
  std::vector<const CornerPortfolio*> pointers;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    shown[k].ret = corners[k].ret;
    shown[k].risk = corners[k].risk;
    shown[k].lambda = corners[k].lambda;
    shown[k].weights = corners[k].weights;
    pointers.push_back(&shown[k]);
  }
  std::string text = FrontierOutputText(pointers, problem.names, format, separator);
  if (format == ResultOutputFormat::Json) {
    std::string binding = "\"binding\": [";
    for (std::size_t k = 0; k < corners.size(); ++k) {
      // One binding list per corner, in the order of the corners, so the k-th list belongs to the
      // k-th corner.
      binding += (k == 0 ? "" : ", ") + BindingJson(corners[k].binding, solved.groups);
    }
    text = WithMember(text, binding + "]");
  }
  out << text << std::flush;
  return kExitSolved;
}

int RunConstrainedComposition(const Problem& problem, char separator, int points, std::ostream& out,
                              std::ostream& err) {
  Solved solved;
  int exit = kExitSolved;
  if (!SolveProblem(problem, separator, false, solved, err, exit)) return exit;
  const CompositionResult corners = ConstrainedComposition(solved.solver->Frontier());
  if (corners.status != CompositionStatus::Solved) {
    err << kCommandName << ": " << CompositionFailureText(corners.status) << '\n';
    return kExitNoSolution;
  }
  // Only the first composition of the result is written, at the given number of points.
  out << CompositionOutputText(corners.composition.front(), points) << std::flush;
  return kExitSolved;
}

}  // namespace kelvora
