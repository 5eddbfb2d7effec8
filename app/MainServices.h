#pragma once

// What the main window is given at construction instead of reaching for process-wide
// state: where its boxes go and how btnGo makes the calculator of a run. Tests hand in a
// recorder and a calculator whose Solve they can hold; start-up hands in the Qt message box.

#include <functional>

#include "calc/PackageCalcUnit.h"
#include "platform/CellTable.h"
#include "platform/Extended.h"
#include "platform/MessageReporter.h"

namespace kelvora {

// Returns a new calculator (created suspended) for the three tables and
// the target return, showing its messages through `reporter` (the window's).
using TCalculatorFactory = std::function<TPackageCalculator*(
    ICellTable* covGrid, ICellTable* returnsList, ICellTable* weightsList, Extended target,
    IMessageReporter* reporter)>;

struct TMainServices {
  // The window's boxes and its calculators' messages; nullptr means DefaultReporter().
  IMessageReporter* reporter = nullptr;
  // Empty means the plain TPackageCalculator.
  TCalculatorFactory calculatorFactory;
};

}  // namespace kelvora
