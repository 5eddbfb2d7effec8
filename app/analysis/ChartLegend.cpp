#include "app/analysis/ChartLegend.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QXYSeries>

namespace kelvora {

void ShowLegendKeys(QChart* chart) {
  QLegend* legend = chart->legend();
  legend->setMarkerShape(QLegend::MarkerShapeFromSeries);
  for (QAbstractSeries* series : chart->series()) {
    const auto* xy = qobject_cast<const QXYSeries*>(series);
    const bool empty = xy != nullptr && xy->count() == 0;
    for (QLegendMarker* marker : legend->markers(series)) marker->setVisible(!empty);
  }
}

}  // namespace kelvora
