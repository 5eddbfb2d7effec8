#pragma once

// Test seam of the run control: how btnGo makes the calculator of a run. Tests install a
// factory that returns a calculator whose Solve they can hold, so that a run is still going
// at a known point without any waiting on the clock.

#include <functional>

#include "calc/PackageCalcUnit.h"
#include "platform/CellTable.h"
#include "platform/Extended.h"

namespace kelvora::MainRunHooks {

// Returns a new calculator (created suspended, FreeOnTerminate set) for the three tables and
// the target return; its messages go to DefaultReporter().
using TCalculatorFactory = std::function<TPackageCalculator*(
    ICellTable* covGrid, ICellTable* returnsList, ICellTable* weightsList, Extended target)>;

// nullptr restores the plain TPackageCalculator.
void SetCalculatorFactory(TCalculatorFactory factory);

}  // namespace kelvora::MainRunHooks
