/*
 * Solves the long-only frontier for the problem held in AnalysisData. It copies the corners in
 * return order and the portfolio at the target into the data, and puts a refined note or the
 * reason for failure into longOnlyNote.
 */
#include "app/analysis/LongOnlyAnswer.h"

#include <atomic>
#include <cstdint>

#include "calc/FrontierText.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"
#include "platform/DecimalSeparator.h"

namespace kelvora {

void AddLongOnlyAnswer(AnalysisData& data) {
  LongOnlySolver solver(static_cast<std::uint32_t>(data.count), data.returns, data.cov);
  // This solve cannot be cancelled, because its stop flag is constant false.
  const std::atomic<bool> noStop{false};
  const LongOnlyFrontier& frontier = solver.Solve(noStop);
  if (frontier.status != LongOnlyStatus::Solved) {
    data.longOnlyNote = "Без коротких продаж: " + LongOnlyMessage(frontier);
    return;
  }
  for (const CornerPortfolio* corner : frontier.ByReturn()) {
    data.longOnlyCorners.push_back({corner->ret, corner->risk, corner->weights});
  }
  const LongOnlyPortfolio portfolio = solver.PortfolioAt(data.target);
  if (portfolio.status == LongOnlyStatus::Solved) {
    data.longOnlyAtTarget = LongOnlyCornerPoint{portfolio.ret, portfolio.risk, portfolio.weights};
    const std::string refined = LongOnlyRefinedNoteText(portfolio, DecimalSeparator());
    // The note is replaced only by a nonempty refined text.
    if (!refined.empty()) data.longOnlyNote = "Без коротких продаж: " + refined;
  } else {
    // The corners copied above are kept when only the target fails.
    data.longOnlyNote = LongOnlyMessage(portfolio) + ".";
  }
}

}  // namespace kelvora
