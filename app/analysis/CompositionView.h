#pragma once

// «Состав по границе»: each security's weight against the return as a stacked area chart, for
// the answer the user picks (without bounds, or without short sales), the corner portfolios
// marked on the top edge and the target as a vertical line. Short positions stack downwards
// from zero. With many securities the smallest are grouped as «Прочие». Hovering names the
// security and its weight at that return.

#include <QWidget>
#include <memory>

#include "app/analysis/AnalysisViews.h"
#include "app/analysis/ViewGrouping.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;

namespace kelvora {

class CompositionView : public QWidget {
  Q_OBJECT
 public:
  explicit CompositionView(QWidget* parent = nullptr);

  void ShowViews(std::shared_ptr<const AnalysisViewsData> views);
  // PNG or SVG of the chart, or CSV of the drawn points (every security, none grouped).
  bool Save(const QString& path) const;

  QChart* Chart() const { return chart_; }
  QComboBox* Answer() const { return answer_; }
  QLabel* Hover() const { return hover_; }
  // The text hovering at (return, weight) shows; empty off every band.
  QString HoverText(double ret, double weight) const;

 private:
  const AnswerViews* Current() const;
  void Redraw();

  QComboBox* answer_ = nullptr;
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QLabel* hover_ = nullptr;
  QLabel* empty_ = nullptr;
  std::shared_ptr<const AnalysisViewsData> views_;
  ViewGrouping grouping_;
};

}  // namespace kelvora
