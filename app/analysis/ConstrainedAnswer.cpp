/*
 * Runs the constrained solver on the problem held in AnalysisData and copies its corners, its
 * portfolio at the target and a one-line note back into that data. Once the frontier is solved,
 * the solver itself is kept in data.constrainedSolver through the shared pointer.
 */
#include "app/analysis/ConstrainedAnswer.h"

#include "calc/ConstrainedFrontier.h"
#include "calc/ConstrainedText.h"
#include "calc/ResultFormat.h"

namespace kelvora {
namespace {

constexpr const char* kAnswer = "С ограничениями: ";

// Joins the limits' names with ", "; an empty binding gives empty text.
std::string BoundNames(const std::vector<LimitRef>& binding,
                       const std::vector<std::string>& groupNames) {
  std::string text;
  for (const LimitRef& limit : binding) {
    if (!text.empty()) text += ", ";
    text += LimitName(limit, groupNames);
  }
  return text;
}

}  // namespace

void AddConstrained(AnalysisData& data, WeightLimits limits, std::vector<std::string> groupNames,
                    const std::atomic<bool>& stop) {
  // These fields are set before solving, so they stay set even when the run stops or fails.
  data.limited = true;
  data.groupNames = groupNames;
  auto solved = std::make_shared<ConstrainedSolver>(static_cast<std::uint32_t>(data.count),
                                                    data.returns, data.cov, std::move(limits));
  const ConstrainedSolver& solver = *solved;
  const ConstrainedFrontier& frontier = solved->Solve(stop);
  // A stop leaves no note. Any other failure leaves only the solver's reason, with the answer's
  // prefix.
  if (frontier.status == ConstrainedStatus::Stopped) return;
  if (frontier.status != ConstrainedStatus::Solved) {
    data.constrainedNote = kAnswer + ConstrainedMessage(frontier, groupNames) + ".";
    return;
  }
  data.constrainedSolver = solved;
  for (const ConstrainedCorner& corner : frontier.byReturn)
    data.constrainedCorners.push_back({corner.ret, corner.risk, corner.weights});
  const ConstrainedPortfolio portfolio = solver.PortfolioAt(data.target);
  // When only the target fails, the solver and the corners already copied are kept.
  if (portfolio.status != ConstrainedStatus::Solved) {
    data.constrainedNote = kAnswer + ConstrainedMessage(portfolio, groupNames) + ".";
    return;
  }
  data.constrainedAtTarget = LongOnlyCornerPoint{portfolio.ret, portfolio.risk, portfolio.weights};
  data.constrainedBinding = portfolio.binding;
  data.constrainedNote = kAnswer + std::string("риск портфеля цели ") +
                         ResultNumberText(portfolio.risk) +
                         (portfolio.binding.empty()
                              ? std::string(", ни одно ограничение не действует.")
                              : "; действуют: " + BoundNames(portfolio.binding, groupNames) + ".");
}

// Limits on other indices, and limits on k that are neither a security's lower nor its upper
// limit, are skipped. The first security limit on k decides the mark.
std::string BindingMark(const std::vector<LimitRef>& binding, std::uint32_t k) {
  for (const LimitRef& limit : binding) {
    if (limit.index != k) continue;
    if (limit.kind == LimitKind::SecurityLower) return "мин.";
    if (limit.kind == LimitKind::SecurityUpper) return "макс.";
  }
  return {};
}

}  // namespace kelvora
