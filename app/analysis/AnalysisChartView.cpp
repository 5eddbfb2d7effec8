#include "app/analysis/AnalysisChartView.h"

#include <QWheelEvent>

namespace kelvora {

AnalysisChartView::AnalysisChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  setRubberBand(QChartView::RectangleRubberBand);
  setRenderHint(QPainter::Antialiasing);
}

void AnalysisChartView::ZoomAbout(QPointF at, qreal factor) {
  const QRectF plot = chart()->plotArea();
  if (!plot.contains(at)) at = plot.center();
  // The rectangle shown next: `at` divides it in the same proportions as it divides the plot.
  const QRectF next(at.x() - (at.x() - plot.left()) / factor,
                    at.y() - (at.y() - plot.top()) / factor, plot.width() / factor,
                    plot.height() / factor);
  chart()->zoomIn(next);
}

void AnalysisChartView::wheelEvent(QWheelEvent* event) {
  // One notch zooms by a quarter, about the point under the pointer.
  const qreal notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
  ZoomAbout(at, notches > 0 ? 1.25 : 0.8);
  event->accept();
}

void AnalysisChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  chart()->zoomReset();
  emit zoomReset();
  event->accept();
}

}  // namespace kelvora
