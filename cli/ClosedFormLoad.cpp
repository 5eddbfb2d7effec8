/*
 * Moves a problem's return and grid texts into ClosedFormStorage as numbers. ReadNumbersInOrder
 * decides the order and stops at the first unreadable text, and each text can optionally be freed
 * once its number is stored.
 */
#include "cli/ClosedFormLoad.h"

#include <string>

namespace kelvora {

namespace {

std::string& TextAt(Problem& problem, const ProblemCell& place) {
  if (place.kind == ProblemCell::Kind::Return) {
    return problem.returns[static_cast<std::size_t>(place.row - 1)];
  }
  return problem.CovCell(place.column, place.row);
}

}  // namespace

std::optional<ProblemCell> LoadClosedForm(Problem& problem, char separator,
                                          ClosedFormStorage storage, bool release) {
  return ReadNumbersInOrder(
      static_cast<int>(storage.count), separator, TNumberRule::Typed,
      [&problem](const ProblemCell& place) -> std::string_view { return TextAt(problem, place); },
      [&](const ProblemCell& place, Extended value) {
        if (place.kind == ProblemCell::Kind::Return) {
          storage.returns[place.row - 1] = value;
        } else {
          storage.cov[place.column - 1][place.row - 1] = value;
        }
        // Swapping with an empty string gives the text's memory back, which clear() need not do.
        if (release) std::string().swap(TextAt(problem, place));
      });
}

}  // namespace kelvora
