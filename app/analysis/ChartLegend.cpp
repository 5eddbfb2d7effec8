#include "app/analysis/ChartLegend.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QStringList>
#include <QVariant>
#include <QXYSeries>

namespace kelvora {

namespace {

// The series the user hid, by name, kept on the chart so that they stay hidden when the chart
// is filled again.
constexpr const char* kHidden = "kelvoraHiddenSeries";

// A hidden series keeps its key, faded, so that a click can show it again.
void ShowAsHidden(QLegendMarker* marker, bool hidden) {
  QColor label = marker->labelBrush().color();
  label.setAlphaF(hidden ? 0.4f : 1.0f);
  marker->setLabelBrush(label);
  QColor fill = marker->brush().color();
  fill.setAlphaF(hidden ? 0.3f : 1.0f);
  marker->setBrush(fill);
}

void Toggle(QChart* chart, QAbstractSeries* series, QLegendMarker* marker) {
  QStringList hidden = chart->property(kHidden).toStringList();
  const bool hide = series->isVisible();
  ShowAsHidden(marker, hide);
  series->setVisible(!hide);
  if (hide) {
    hidden << series->objectName();
  } else {
    hidden.removeAll(series->objectName());
  }
  chart->setProperty(kHidden, hidden);
}

}  // namespace

void ShowLegendKeys(QChart* chart) {
  QLegend* legend = chart->legend();
  legend->setMarkerShape(QLegend::MarkerShapeFromSeries);
  const QStringList hidden = chart->property(kHidden).toStringList();
  for (QAbstractSeries* series : chart->series()) {
    const auto* xy = qobject_cast<const QXYSeries*>(series);
    const bool empty = xy != nullptr && xy->count() == 0;
    const bool hide = !empty && hidden.contains(series->objectName());
    if (hide) series->setVisible(false);
    for (QLegendMarker* marker : legend->markers(series)) {
      if (hide) ShowAsHidden(marker, true);
      marker->setVisible(!empty);
      // The legend hides the key of a hidden series; this one keeps it for the click back.
      QObject::connect(series, &QAbstractSeries::visibleChanged, marker,
                       [marker] { marker->setVisible(true); });
      QObject::connect(marker, &QLegendMarker::clicked, chart,
                       [chart, series, marker] { Toggle(chart, series, marker); });
    }
  }
}

}  // namespace kelvora
