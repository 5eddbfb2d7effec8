#include "app/analysis/AnalysisChartView.h"

#include <QWheelEvent>

namespace kelvora {

AnalysisChartView::AnalysisChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  setRubberBand(QChartView::RectangleRubberBand);
  setRenderHint(QPainter::Antialiasing);
}

void AnalysisChartView::wheelEvent(QWheelEvent* event) {
  // One notch zooms by a quarter, about the centre of the plot.
  const qreal notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  chart()->zoom(notches > 0 ? 1.25 : 0.8);
  event->accept();
}

void AnalysisChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  chart()->zoomReset();
  emit zoomReset();
  event->accept();
}

}  // namespace kelvora
