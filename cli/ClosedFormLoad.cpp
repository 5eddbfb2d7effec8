#include "cli/ClosedFormLoad.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"

namespace kelvora {

namespace {

// Reads the text and releases its storage.
bool ReadAndRelease(std::string& text, char separator, Extended& value) {
  try {
    value = StrToFloat(text, separator);
  } catch (const EConvertError&) {
    return false;
  }
  std::string().swap(text);
  return true;
}

}  // namespace

std::optional<ClosedFormLoadFailure> LoadClosedForm(Problem& problem, char separator,
                                                    ClosedFormStorage storage) {
  const std::uint32_t n = storage.count;
  std::uint32_t j = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const int security = static_cast<int>(i + 1);
    std::string& returnText = problem.returns[i];
    if (!ReadAndRelease(returnText, separator, storage.returns[i])) {
      return ClosedFormLoadFailure{i, j, {ProblemCell::Kind::Return, 1, security, returnText}};
    }
    for (j = 0; j < n; ++j) {
      const int row = static_cast<int>(j + 1);
      std::string& cellText = problem.CovCell(security, row);
      if (!ReadAndRelease(cellText, separator, storage.cov[i][j])) {
        return ClosedFormLoadFailure{i, j, {ProblemCell::Kind::CovCell, security, row, cellText}};
      }
    }
  }
  return std::nullopt;
}

}  // namespace kelvora
