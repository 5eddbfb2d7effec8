#pragma once

// The main window's way to the import dialog from a file opened as a problem.

#include <istream>
#include <string>

#include "ImportDialog.h"

namespace kelvora {

class TfrmMain;

// After a problem file failed its layout: a dated price history read from the start of `in`
// is offered to the import, whose problem then fills the window's tables.
HistoryOffer OfferHistoryInstead(TfrmMain& window, std::istream& in, const std::string& fileName);

}  // namespace kelvora
