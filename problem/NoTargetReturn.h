#pragma once

// A problem may leave its target return to the solver: the target field then holds this
// keyword instead of a number, and kelvora-solve solves for the return of the minimum-variance
// portfolio. kelvora-estimate writes it when it is given no --target.

#include <string_view>

namespace kelvora {

inline constexpr std::string_view kNoTargetReturn = "-";

inline bool SetsNoTargetReturn(std::string_view targetText) {
  return targetText == kNoTargetReturn;
}

}  // namespace kelvora
