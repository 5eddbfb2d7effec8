/*
 * Builds chart series for the risk-free view, with risk on x and return on y. The risky frontier
 * comes first when present. With a rate, each tangency portfolio present adds a dotted capital
 * market line through it and then a square marker, in unconstrained, long-only, constrained order.
 * The series are created without a parent, so the caller owns them.
 */
#include "app/analysis/RiskFreeSeries.h"

#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>

namespace kelvora {

namespace {

void Append(QXYSeries* series, const std::vector<FrontierPoint>& points) {
  for (const FrontierPoint& p : points) {
    series->append(static_cast<qreal>(p.risk), static_cast<qreal>(p.ret));
  }
}

QXYSeries* Line(const QString& name, const char* objectName, const QColor& colour,
                Qt::PenStyle style, const std::vector<FrontierPoint>& points) {
  auto* series = new QLineSeries();
  series->setName(name);
  series->setObjectName(QLatin1String(objectName));
  QPen pen(colour);
  pen.setWidthF(1.5);
  pen.setStyle(style);
  series->setPen(pen);
  Append(series, points);
  return series;
}

QXYSeries* Point(const QString& name, const char* objectName, const QColor& colour,
                 const FrontierPoint& point) {
  auto* series = new QScatterSeries();
  series->setName(name);
  series->setObjectName(QLatin1String(objectName));
  series->setColor(colour);
  // The border is a darker shade of the fill so the square stands out on its line.
  series->setBorderColor(colour.darker());
  series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  series->setMarkerSize(11);
  Append(series, {point});
  return series;
}

}  // namespace

std::vector<QXYSeries*> RiskFreeSeries(const RiskFreeView& view, Extended maxRisk,
                                       Extended maxReturn, const QColor& unconstrained,
                                       const QColor& longOnly, const QColor& constrained) {
  std::vector<QXYSeries*> series;
  if (!view.riskyFrontier.empty()) {
    series.push_back(Line(QStringLiteral("Граница рисковых бумаг"), "riskyFrontierSeries",
                          unconstrained, Qt::SolidLine, view.riskyFrontier));
  }
  // Without a rate no line can start, so only the frontier, or nothing, is returned.
  if (!view.rate) return series;
  const auto add = [&](const std::optional<LongOnlyCornerPoint>& tangency, const QString& what,
                       const char* lineName, const char* pointName, const QColor& colour) {
    if (!tangency) return;
    // FrontierPoint is built return first, then risk.
    const FrontierPoint at{tangency->ret, tangency->risk};
    series.push_back(Line(QStringLiteral("Линия рынка капитала") + what, lineName, colour,
                          Qt::DotLine, CapitalMarketLine(*view.rate, at, maxRisk, maxReturn)));
    series.push_back(Point(QStringLiteral("Касательный портфель") + what, pointName, colour, at));
  };
  add(view.tangency, QString(), "capitalMarketLineSeries", "tangencySeries", unconstrained);
  // The suffix tells the three lines and the three points apart in their names.
  add(view.longOnlyTangency, QStringLiteral(" без коротких продаж"),
      "longOnlyCapitalMarketLineSeries", "longOnlyTangencySeries", longOnly);
  add(view.constrainedTangency, QStringLiteral(" с ограничениями"),
      "constrainedCapitalMarketLineSeries", "constrainedTangencySeries", constrained);
  return series;
}

}  // namespace kelvora
