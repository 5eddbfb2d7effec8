/*
 * Draws each group's weight against the return as stacked areas for the answer chosen in the box,
 * with the corner portfolios as marks and the target as a dashed line. ShowViews stores the shared
 * data, and Redraw rebuilds the whole chart from it; changing the answer redraws as well. Redraw
 * picks the groups with GroupSmallest and keeps them in grouping_, which HoverText reads, so hover
 * text matches the chart only once Redraw has run. Save writes either a chart image or, for a CSV
 * path, every security's own weight at each drawn point.
 */
#include "app/analysis/CompositionView.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/analysis/ViewExport.h"
#include "app/analysis/ViewPalette.h"
#include "calc/ResultFormat.h"

namespace kelvora {

namespace {

// Securities drawn by themselves; the rest are «Прочие».
constexpr int kShownSecurities = 12;

QString Number(Extended value) {
  return QString::fromStdString(ResultNumberText(value));
}

// The weight of each group at one point: the shown securities, then «Прочие» when there are.
std::vector<double> GroupWeights(const std::vector<Extended>& w, const ViewGrouping& g) {
  // The result has one entry per shown index, in g.shown's order, then one summed entry when rest
  // is nonempty. For example, shown {2,0}, rest {1} and w {0.1,0.3,0.6} give {0.6,0.1,0.3}.
  std::vector<double> out;
  for (const int i : g.shown) out.push_back(static_cast<double>(w[static_cast<std::size_t>(i)]));
  if (!g.rest.empty()) {
    Extended rest = 0;
    for (const int i : g.rest) rest += w[static_cast<std::size_t>(i)];
    out.push_back(static_cast<double>(rest));
  }
  return out;
}

// The band [lower, upper] of group j at group weights g: long positions stack up from zero,
// short ones down.
std::pair<double, double> Band(const std::vector<double>& g, std::size_t j) {
  // Only groups before j that are on j's side count: positive weights under a long group, negative
  // ones under a short group. For example, g {0.5,-0.2,0.3} gives [0.5,0.8] for j=2 and [-0.2,0]
  // for j=1, because 0.5 is not added below a short group.
  double below = 0;
  for (std::size_t k = 0; k < j; ++k)
    below += g[j] >= 0 ? std::max(g[k], 0.0) : std::min(g[k], 0.0);
  return g[j] >= 0 ? std::pair{below, below + g[j]} : std::pair{below + g[j], below};
}

}  // namespace

CompositionView::CompositionView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("compositionView"));
  answer_ = new QComboBox(this);
  answer_->setObjectName(QStringLiteral("compositionAnswer"));
  answer_->addItems({QStringLiteral("Без ограничений"), QStringLiteral("Без коротких продаж")});
  // This is set before the connect below, so choosing the default does not call Redraw while
  // chart_ is still null.
  answer_->setCurrentIndex(1);
  answer_->setAccessibleName(QStringLiteral("Ответ"));
  auto* answerLabel = new QLabel(QStringLiteral("Ответ:"), this);
  answerLabel->setBuddy(answer_);
  connect(answer_, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });

  chart_ = new QChart();
  chart_->legend()->setAlignment(Qt::AlignRight);
  view_ = new QChartView(chart_, this);
  view_->setObjectName(QStringLiteral("compositionChart"));
  view_->setAccessibleName(QStringLiteral("Состав по границе"));
  view_->setRenderHint(QPainter::Antialiasing);
  hover_ = new QLabel(this);
  hover_->setObjectName(QStringLiteral("compositionHover"));
  hover_->setAccessibleDescription(QStringLiteral("Вес под указателем"));
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("compositionEmpty"));
  empty_->hide();

  auto* top = new QHBoxLayout();
  top->addWidget(answerLabel);
  top->addWidget(answer_);
  top->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(empty_);
  layout->addWidget(view_, 1);
  layout->addWidget(hover_);
}

// Replaces the held data and redraws at once for the answer now chosen.
void CompositionView::ShowViews(std::shared_ptr<const AnalysisViewsData> views) {
  views_ = std::move(views);
  Redraw();
}

// Index 0 means the unconstrained answer; any other index means the long-only one. The result is
// null before any data arrives or when that answer has no composition, and Redraw, HoverText and
// Save all treat null as nothing to show.
const AnswerViews* CompositionView::Current() const {
  if (!views_) return nullptr;
  const AnswerViews& a = answer_->currentIndex() == 0 ? views_->unconstrained : views_->longOnly;
  return a.hasComposition ? &a : nullptr;
}

void CompositionView::Redraw() {
  chart_->removeAllSeries();
  // The axes are deleted here because removing them from the chart hands them back instead of
  // freeing them.
  for (QAbstractAxis* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  hover_->clear();
  const AnswerViews* a = Current();
  // The note shows only once data has arrived and this answer lacks a composition; before
  // ShowViews the view says nothing.
  empty_->setVisible(views_ && a == nullptr);
  empty_->setText(QStringLiteral("У этого ответа нет границы для показа."));
  if (a == nullptr) return;

  // The securities that fill most of the chart (the mean of |weight| over the drawn returns)
  // are drawn by themselves.
  std::vector<Extended> size(static_cast<std::size_t>(views_->count), 0.0L);
  // Summing gives the same order as the mean, since every security is divided by the same point
  // count. Each point must carry at least views_->count weights.
  for (const CompositionPoint& p : a->points)
    for (std::size_t i = 0; i < size.size(); ++i) size[i] += std::fabs(p.weights[i]);
  // This is kept as a member so that HoverText groups the weights exactly as drawn.
  grouping_ = GroupSmallest(size, kShownSecurities);
  const std::size_t groups = grouping_.shown.size() + (grouping_.rest.empty() ? 0 : 1);

  auto* axisX = new QValueAxis();
  axisX->setTitleText(QStringLiteral("Ожидаемая доходность"));
  auto* axisY = new QValueAxis();
  axisY->setTitleText(QStringLiteral("Вес"));
  chart_->addAxis(axisX, Qt::AlignBottom);
  chart_->addAxis(axisY, Qt::AlignLeft);
  // Each series joins the chart before its axes are attached.
  const auto add = [&](QAbstractSeries* series) {
    chart_->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
  };

  std::vector<std::vector<double>> g;
  for (const CompositionPoint& p : a->points) g.push_back(GroupWeights(p.weights, grouping_));
  // Starting at zero keeps the zero line inside the axis range even when every weight is on one
  // side.
  double low = 0;
  double high = 0;
  for (std::size_t j = 0; j < groups; ++j) {
    const bool others = j == grouping_.shown.size();
    const QString name =
        others
            ? QString::fromUtf8(kOthersLabel)
            : QString::fromStdString(views_->labels[static_cast<std::size_t>(grouping_.shown[j])]);
    const QColor colour = others ? kOthersColour : SecurityColour(static_cast<int>(j));
    // Each group gets a long area stacked above zero and a short area below it, so a group that
    // changes sign along the frontier shows on both sides.
    for (const bool longSide : {true, false}) {
      auto* upper = new QLineSeries();
      auto* lower = new QLineSeries();
      bool any = false;
      for (std::size_t k = 0; k < a->points.size(); ++k) {
        std::vector<double> side = g[k];
        // Clipping every group to this side first lets Band stack only same-signed parts. A group
        // on the other side at this point gets a band of zero height.
        for (double& x : side) x = longSide ? std::max(x, 0.0) : std::min(x, 0.0);
        const auto [lo, hi] = Band(side, j);
        const auto x = static_cast<double>(a->points[k].ret);
        upper->append(x, hi);
        lower->append(x, lo);
        any = any || hi != lo;
        low = std::min(low, lo);
        high = std::max(high, hi);
      }
      // A short area flat everywhere is dropped. The long area is kept even when flat, so every
      // group keeps its one legend key.
      if (!any && !longSide) {
        delete upper;
        delete lower;
        continue;
      }
      auto* area = new QAreaSeries(upper, lower);
      // With the area as their parent, the two lines are freed when removeAllSeries deletes the
      // area.
      upper->setParent(area);
      lower->setParent(area);
      area->setName(name);
      area->setColor(colour);
      area->setBorderColor(colour.darker(130));
      // For example, group 3 gives "composition3" for its long area and "composition3short" for
      // its short one.
      area->setObjectName(QStringLiteral("composition%1%2").arg(j).arg(longSide ? "" : "short"));
      add(area);
      if (!longSide) chart_->legend()->markers(area).value(0)->setVisible(false);
      // The hovered point is in axis values, so its x and y go straight to HoverText as return and
      // weight.
      connect(area, &QAreaSeries::hovered, this, [this](const QPointF& point, bool state) {
        hover_->setText(state ? HoverText(point.x(), point.y()) : QString());
      });
    }
  }

  auto* corners = new QScatterSeries();
  corners->setObjectName(QStringLiteral("compositionCorners"));
  corners->setName(QStringLiteral("Угловые портфели"));
  corners->setMarkerSize(7);
  corners->setColor(Qt::black);
  for (const CompositionPoint& p : a->points) {
    if (!p.corner) continue;
    double top = 0;
    // The mark sits at the sum of the positive group weights, which is the top of the long stack
    // at that return.
    for (const double x : GroupWeights(p.weights, grouping_)) top += std::max(x, 0.0);
    corners->append(static_cast<double>(p.ret), top);
  }
  add(corners);
  // The floor keeps a nonzero margin when every band is flat at zero.
  const double span = std::max(high - low, 1e-9);
  auto* target = new QLineSeries();
  target->setObjectName(QStringLiteral("compositionTarget"));
  target->setName(QStringLiteral("Цель"));
  target->setPen(QPen(Qt::red, 2, Qt::DashLine));
  const auto e = static_cast<double>(views_->target);
  target->append(e, low - 0.02 * span);
  target->append(e, high + 0.02 * span);
  add(target);

  // The points are taken as ordered by return, lowest first; the lower_bound in HoverText relies
  // on the same order.
  axisX->setRange(static_cast<double>(a->points.front().ret),
                  static_cast<double>(a->points.back().ret));
  axisX->applyNiceNumbers();
  // All bands lie within [0, 1] only when no group is short.
  if (low >= 0 && high <= 1 + 1e-9) {
    // Long positions only: ticks at 0, 0.2 .. 1, with room above for the corners' marks.
    axisY->setRange(0, 1.04);
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(0);
    axisY->setTickInterval(0.2);
  } else {
    axisY->setRange(low - 0.02 * span, high + 0.02 * span);
    axisY->applyNiceNumbers();
  }
}

QString CompositionView::HoverText(double ret, double weight) const {
  const AnswerViews* a = Current();
  if (a == nullptr || a->points.empty()) return {};
  // Between two drawn points the weights are linear: the corners are among the points.
  const auto above = std::lower_bound(
      a->points.begin(), a->points.end(), ret,
      [](const CompositionPoint& p, double e) { return static_cast<double>(p.ret) < e; });
  std::vector<double> g;
  if (above == a->points.begin() || above == a->points.end()) {
    g = GroupWeights((above == a->points.end() ? a->points.back() : *above).weights, grouping_);
  } else {
    const std::vector<double> g0 = GroupWeights((above - 1)->weights, grouping_);
    const std::vector<double> g1 = GroupWeights(above->weights, grouping_);
    const double e0 = static_cast<double>((above - 1)->ret);
    const double t = (ret - e0) / (static_cast<double>(above->ret) - e0);
    for (std::size_t j = 0; j < g0.size(); ++j) g.push_back((1 - t) * g0[j] + t * g1[j]);
  }
  // The sign of the hovered weight picks the side, and zero counts as long. The first group whose
  // clipped band holds the weight is named, and its unclipped weight g[j] is shown.
  for (std::size_t j = 0; j < g.size(); ++j) {
    std::vector<double> side = g;
    for (double& x : side) x = weight >= 0 ? std::max(x, 0.0) : std::min(x, 0.0);
    if (side[j] == 0) continue;
    const auto [lo, hi] = Band(side, j);
    if (weight < lo || weight > hi) continue;
    const QString name =
        j == grouping_.shown.size()
            ? QString::fromUtf8(kOthersLabel)
            : QString::fromStdString(views_->labels[static_cast<std::size_t>(grouping_.shown[j])]);
    return QStringLiteral("Доходность %1: %2, вес %3")
        .arg(Number(static_cast<Extended>(ret)), name, Number(static_cast<Extended>(g[j])));
  }
  return {};
}

bool CompositionView::Save(const QString& path) const {
  // A path that is not CSV goes to the image writer under the chart's title.
  if (!IsCsvPath(path)) return SaveChartImage(view_, path, QStringLiteral("Состав по границе"));
  const AnswerViews* a = Current();
  std::vector<QStringList> rows;
  QStringList header{QStringLiteral("Доходность"), QStringLiteral("Угловой портфель")};
  // Without data, the header has only the two fixed columns; without a composition, only the
  // header row is written.
  if (views_)
    for (const std::string& label : views_->labels) header << QString::fromStdString(label);
  rows.push_back(header);
  if (a != nullptr) {
    for (const CompositionPoint& p : a->points) {
      QStringList row{Number(p.ret), p.corner ? QStringLiteral("да") : QStringLiteral("нет")};
      for (const Extended w : p.weights) row << Number(w);
      rows.push_back(row);
    }
  }
  return SaveCsvRows(path, rows);
}

}  // namespace kelvora
