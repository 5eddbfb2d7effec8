#pragma once

// The chart's view: a rubber band and the wheel zoom, a double click resets the zoom.

#include <QChartView>

namespace kelvora {

class AnalysisChartView : public QChartView {
  Q_OBJECT
 public:
  explicit AnalysisChartView(QChart* chart, QWidget* parent = nullptr);

 signals:
  void zoomReset();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace kelvora
