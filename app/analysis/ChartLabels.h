#pragma once

// Where the chart writes the names of its points: beside each point, clear of the labels
// already placed and of the other points, inside the plot. A label with no free place is left
// hidden rather than stacked on another; its point names itself under the pointer.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace kelvora {

struct LabelPlace {
  QPointF topLeft;
  bool shown = false;
};

// Expects: one size per point, all in the plot's coordinates. Returns one place per point;
// points outside `plot` keep their labels hidden. Earlier points are served first.
std::vector<LabelPlace> PlaceLabels(const std::vector<QPointF>& points,
                                    const std::vector<QSizeF>& sizes, const QRectF& plot);

// The first place tried: above and to the right of the point, as a label is shown on hover.
QPointF PreferredLabelPlace(const QPointF& point, const QSizeF& size);

}  // namespace kelvora
