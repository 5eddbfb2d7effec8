/*
 * Places text labels beside chart points without letting them collide. Points are handled greedily
 * in input order: each point inside the plot gets the first of eight spots around it whose box
 * lies within the plot, overlaps no label already placed and covers no other visible point. Every
 * label still gets the preferred top-left spot, so a caller can draw it there even when no spot
 * fitted.
 */
#include "app/analysis/ChartLabels.h"

#include <array>
#include <cstddef>

namespace kelvora {

namespace {

// Clear of the point's own marker (8 px across) by a pixel or two.
constexpr qreal kGap = 5;
// Half of the 8 px marker. It grows a label's box so that a marker partly hidden by the label
// still counts as covered.
constexpr qreal kMarkerRadius = 4;

// Around the point, most readable first: right, left, then above and below.
std::array<QPointF, 8> Candidates(const QPointF& p, const QSizeF& s) {
  const qreal w = s.width();
  const qreal h = s.height();
  return {{{p.x() + kGap, p.y() - h - 2},
           {p.x() + kGap, p.y() + 2},
           {p.x() - w - kGap, p.y() - h - 2},
           {p.x() - w - kGap, p.y() + 2},
           {p.x() + kGap + 2, p.y() - h / 2},
           {p.x() - w - kGap - 2, p.y() - h / 2},
           {p.x() - w / 2, p.y() - h - kGap - 2},
           {p.x() - w / 2, p.y() + kGap + 2}}};
}

bool CoversAPoint(const QRectF& box, const std::vector<QPointF>& points, std::size_t own,
                  const QRectF& plot) {
  const QRectF grown = box.adjusted(-kMarkerRadius, -kMarkerRadius, kMarkerRadius, kMarkerRadius);
  for (std::size_t k = 0; k < points.size(); ++k) {
    // Only points inside the plot count, and a point's own marker is ignored.
    if (k != own && plot.contains(points[k]) && grown.contains(points[k])) return true;
  }
  return false;
}

bool Overlaps(const QRectF& box, const std::vector<QRectF>& placed) {
  for (const QRectF& other : placed) {
    if (box.intersects(other)) return true;
  }
  return false;
}

}  // namespace

QPointF PreferredLabelPlace(const QPointF& point, const QSizeF& size) {
  return Candidates(point, size).front();
}

std::vector<LabelPlace> PlaceLabels(const std::vector<QPointF>& points,
                                    const std::vector<QSizeF>& sizes, const QRectF& plot) {
  std::vector<LabelPlace> places(points.size());
  std::vector<QRectF> placed;
  for (std::size_t k = 0; k < points.size(); ++k) {
    // Set before the search, so a point outside the plot, or one with no free spot, keeps the
    // preferred place and stays marked as not placed.
    places[k].topLeft = PreferredLabelPlace(points[k], sizes[k]);
    if (!plot.contains(points[k])) continue;
    for (const QPointF& at : Candidates(points[k], sizes[k])) {
      const QRectF box(at, sizes[k]);
      if (!plot.contains(box) || Overlaps(box, placed) || CoversAPoint(box, points, k, plot))
        continue;
      places[k] = {at, true};
      placed.push_back(box);
      break;
    }
  }
  return places;
}

}  // namespace kelvora
