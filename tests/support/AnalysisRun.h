#pragma once

// The run an analysis problem gets in the window: the closed form on its returns, covariance
// and target.

#include <atomic>
#include <cstdint>

#include "app/analysis/AnalysisData.h"
#include "calc/ClosedForm.h"

namespace kelvora::testing {

inline ClosedFormResult SolveAnalysisData(const AnalysisData& data) {
  const auto n = static_cast<std::uint32_t>(data.count);
  ClosedFormBuffers buffers(n);
  const ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = data.returns[i];
    for (std::uint32_t j = 0; j < n; ++j)
      s.cov[i][j] = data.V(static_cast<int>(i), static_cast<int>(j));
  }
  const std::atomic<bool> stop{false};
  return SolveClosedForm(s, data.target, stop);
}

}  // namespace kelvora::testing
