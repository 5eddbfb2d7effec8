#pragma once

// The long-only answer of a completed run, as the analysis window and the report show it.

#include "app/analysis/AnalysisData.h"

namespace kelvora {

// Fills the long-only frontier through its corners and the long-only portfolio at the target
// into `data`, or the reason there is none (a target out of reach without shorting, a refused
// matrix) into data.longOnlyNote. Numbers in the note use the program's separator.
void AddLongOnlyAnswer(AnalysisData& data);

}  // namespace kelvora
