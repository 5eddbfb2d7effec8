#pragma once

// The chart's series for a risk-free rate: the tangency portfolios and the capital market
// lines through them, and the risky securities' frontier where the run drew none.

#include <QColor>
#include <vector>

#include "app/analysis/RiskFreeView.h"

class QXYSeries;

namespace kelvora {

// New series, owned by the caller until added to a chart; the lines run to `maxRisk` or
// `maxReturn`, whichever they meet first.
std::vector<QXYSeries*> RiskFreeSeries(const RiskFreeView& view, Extended maxRisk,
                                       Extended maxReturn, const QColor& unconstrained,
                                       const QColor& longOnly, const QColor& constrained);

}  // namespace kelvora
