#pragma once

// The names of the securities on the frontier chart. They follow their points whenever the
// plot moves (a zoom, a resize), stand apart where they fit and stay hidden where they would
// cover another; a hidden one shows while its point is under the pointer.

#include <QPointF>
#include <QString>
#include <vector>

#include "app/analysis/AnalysisCurves.h"

class QChart;
class QAbstractSeries;
class QGraphicsSimpleTextItem;

namespace kelvora {

class SecurityLabels {
 public:
  SecurityLabels() = default;
  SecurityLabels(const SecurityLabels&) = delete;
  SecurityLabels& operator=(const SecurityLabels&) = delete;
  ~SecurityLabels();

  // Replaces the labels by one per security, drawn on `chart` in the coordinates of `series`.
  void Reset(QChart* chart, QAbstractSeries* series, const std::vector<LabelledPoint>& securities);
  // Places every label for the plot as it is now.
  void Place();
  // The security at a point of the series (nearest), or -1 when there are none.
  int IndexAt(const QPointF& point) const;
  // Shows a hidden label while its point is under the pointer.
  void Hover(int index, bool state);

  const std::vector<QGraphicsSimpleTextItem*>& Items() const { return items_; }

 private:
  void Clear();

  QChart* chart_ = nullptr;
  QAbstractSeries* series_ = nullptr;
  std::vector<QGraphicsSimpleTextItem*> items_;
  std::vector<QPointF> values_;
  std::vector<bool> placed_;
};

}  // namespace kelvora
