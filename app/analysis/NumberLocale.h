#pragma once

// The locale numbers are shown in by the analysis and backtest windows: one whose decimal
// separator is the program's (a comma for a Russian numeric locale, a point otherwise), with no
// group separators, for charts' axis labels and spin boxes.

#include <QLocale>

namespace kelvora {

QLocale NumberLocale();

}  // namespace kelvora
