#pragma once

// The closed form on an analysis problem's returns, covariance and target, as the window's run
// solves it; `buffers` (sized for data.count) keeps V^-1 1 and V^-1 m for the caller.

#include <atomic>
#include <cstdint>

#include "app/analysis/AnalysisData.h"
#include "calc/ClosedForm.h"

namespace kelvora {

inline ClosedFormResult SolveAnalysisClosedForm(const AnalysisData& data,
                                                ClosedFormBuffers& buffers,
                                                const std::atomic<bool>& stop) {
  const auto n = static_cast<std::uint32_t>(data.count);
  const ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = data.returns[i];
    for (std::uint32_t j = 0; j < n; ++j)
      s.cov[i][j] = data.V(static_cast<int>(i), static_cast<int>(j));
  }
  return SolveClosedForm(s, data.target, stop);
}

}  // namespace kelvora
