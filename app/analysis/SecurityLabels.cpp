/*
 * Keeps one text item per security on the chart, with its point in data coordinates. Place maps
 * every point to pixels and lets PlaceLabels decide where each label sits and which stay hidden.
 * Hover shows a hidden label near its point while the pointer is there. placed_ remembers which
 * labels the placer showed, so hovering leaves those alone. Reset sets the chart and series that
 * the other calls need.
 */
#include "app/analysis/SecurityLabels.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <cmath>
#include <limits>

#include "app/analysis/ChartLabels.h"

namespace kelvora {

SecurityLabels::~SecurityLabels() {
  Clear();
}

void SecurityLabels::Clear() {
  // The items are deleted here; the three vectors are cleared together and always keep the same
  // length.
  for (QGraphicsSimpleTextItem* item : items_) delete item;
  items_.clear();
  values_.clear();
  placed_.clear();
}

void SecurityLabels::Reset(QChart* chart, QAbstractSeries* series,
                           const std::vector<LabelledPoint>& securities) {
  Clear();
  chart_ = chart;
  series_ = series;
  for (const LabelledPoint& s : securities) {
    auto* item = new QGraphicsSimpleTextItem(QString::fromStdString(s.label), chart);
    // Above the series, so that a label shown on hover is not covered by a line.
    item->setZValue(100);
    items_.push_back(item);
    // Stored as (risk, return), the chart's x and y.
    values_.emplace_back(static_cast<qreal>(s.point.risk), static_cast<qreal>(s.point.ret));
  }
  placed_.assign(items_.size(), false);
  Place();
}

void SecurityLabels::Place() {
  if (chart_ == nullptr || series_ == nullptr || items_.empty()) return;
  std::vector<QPointF> points;
  std::vector<QSizeF> sizes;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    // Mapped anew on every call, so Place must be run again after any zoom or resize.
    points.push_back(chart_->mapToPosition(values_[k], series_));
    sizes.push_back(items_[k]->boundingRect().size());
  }
  const std::vector<LabelPlace> places = PlaceLabels(points, sizes, chart_->plotArea());
  for (std::size_t k = 0; k < items_.size(); ++k) {
    items_[k]->setPos(places[k].topLeft);
    items_[k]->setVisible(places[k].shown);
    placed_[k] = places[k].shown;
  }
}

int SecurityLabels::IndexAt(const QPointF& point) const {
  int best = -1;
  qreal nearest = std::numeric_limits<qreal>::infinity();
  for (std::size_t k = 0; k < values_.size(); ++k) {
    const qreal d = std::hypot(values_[k].x() - point.x(), values_[k].y() - point.y());
    // Strict comparison: of equally near points the first keeps the index; with no points the
    // result stays -1.
    if (d < nearest) {
      nearest = d;
      best = static_cast<int>(k);
    }
  }
  return best;
}

void SecurityLabels::Hover(int index, bool state) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
  const auto k = static_cast<std::size_t>(index);
  // A label that the placer already shows is never moved or hidden by hovering.
  if (placed_[k]) return;
  QGraphicsSimpleTextItem* item = items_[k];
  if (state) {
    const QPointF at = chart_->mapToPosition(values_[k], series_);
    item->setPos(PreferredLabelPlace(at, item->boundingRect().size()));
  }
  // Leaving the point hides the label again.
  item->setVisible(state);
}

}  // namespace kelvora
