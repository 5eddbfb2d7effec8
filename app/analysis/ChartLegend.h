#pragma once

// The frontier chart's legend: each key drawn as its series is (a line with its dash, a
// marker with its shape), and no key for a series left without points. A click on a key hides
// its series (the key stays, faded) or shows it again; hidden series stay hidden when the
// chart is filled again.

class QChart;

namespace kelvora {

// Call after the series are added and filled.
void ShowLegendKeys(QChart* chart);

}  // namespace kelvora
