#pragma once

// The chart's view: a rubber band and the wheel zoom about the pointer, a double click resets
// the zoom.

#include <QChartView>

namespace kelvora {

class AnalysisChartView : public QChartView {
  Q_OBJECT
 public:
  explicit AnalysisChartView(QChart* chart, QWidget* parent = nullptr);

  // Zooms by `factor` (above 1 in, below 1 out) keeping the plot point `at` (chart
  // coordinates) where it is; a point outside the plot zooms about the plot's centre.
  void ZoomAbout(QPointF at, qreal factor);

 signals:
  void zoomReset();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace kelvora
