#pragma once

// The third answer of the analysis window, «С ограничениями»: the frontier under the
// problem's weight limits through its corners, the portfolio at the target with the limits
// that bind there, or a note saying why there is none.

#include <atomic>
#include <string>
#include <vector>

#include "app/analysis/AnalysisData.h"
#include "calc/WeightLimits.h"

namespace kelvora {

// Expects: `data` with its problem's numbers and target; `limits` of data.count securities.
// Fills data's constrained fields (see AnalysisData); leaves them empty once `stop` is set.
void AddConstrained(AnalysisData& data, WeightLimits limits, std::vector<std::string> groupNames,
                    const std::atomic<bool>& stop);

// «мин.» or «макс.» for security `k` (from 0) when one of its limits binds, else empty.
std::string BindingMark(const std::vector<LimitRef>& binding, std::uint32_t k);

}  // namespace kelvora
