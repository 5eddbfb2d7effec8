#pragma once

// The run an analysis problem gets in the window: the closed form on its returns, covariance
// and target.

#include <atomic>
#include <cstdint>

#include "app/analysis/AnalysisClosedForm.h"

namespace kelvora::testing {

inline ClosedFormResult SolveAnalysisData(const AnalysisData& data) {
  ClosedFormBuffers buffers(static_cast<std::uint32_t>(data.count));
  const std::atomic<bool> stop{false};
  return SolveAnalysisClosedForm(data, buffers, stop);
}

}  // namespace kelvora::testing
