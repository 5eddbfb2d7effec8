#pragma once

// «Вклад в риск»: for the answer the user picks, each security's weight and its share of the
// risk (its contribution over the risk, in percent) as pairs of bars, sorted by the share,
// labelled with the names; with many securities the smallest shares are grouped as «Прочие».
// Hovering a bar shows its values.

#include <QWidget>
#include <memory>

#include "app/analysis/AnalysisViews.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;

namespace kelvora {

class ContributionView : public QWidget {
  Q_OBJECT
 public:
  explicit ContributionView(QWidget* parent = nullptr);

  void ShowViews(std::shared_ptr<const AnalysisViewsData> views);
  // PNG or SVG of the chart, or CSV of every security's weight, marginal risk, contribution
  // and share, sorted as drawn.
  bool Save(const QString& path) const;

  QChart* Chart() const { return chart_; }
  QComboBox* Answer() const { return answer_; }
  QLabel* Hover() const { return hover_; }
  // The risk, the sum of the contributions and, for long positions only, the diversification
  // ratio and the effective number of securities.
  QLabel* Summary() const { return summary_; }
  // The categories as drawn, from the top: names, and «Прочие» last when grouped.
  QStringList Categories() const { return categories_; }
  // The text hovering bar `index` (from the top) shows.
  QString HoverText(int index) const;

 private:
  const AnswerViews* Current() const;
  void Redraw();

  QComboBox* answer_ = nullptr;
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QLabel* hover_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* summary_ = nullptr;
  std::shared_ptr<const AnalysisViewsData> views_;
  // From the top: the securities of each bar (one, or all of «Прочие»).
  std::vector<std::vector<int>> bars_;
  QStringList categories_;
};

}  // namespace kelvora
