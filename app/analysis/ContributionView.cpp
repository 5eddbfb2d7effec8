/*
 * Shows each security's weight and its share of the variance as horizontal bar pairs for the
 * chosen answer, with a summary line of risk figures. Redraw groups the smallest shares into one
 * bar and fills bars_ and categories_ from the top. It appends bar values from the bottom, so the
 * chart's bar index is flipped before HoverText reads bars_. Save writes the chart image, or a CSV
 * of every security, ungrouped, sorted by share.
 */
#include "app/analysis/ContributionView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/analysis/ViewExport.h"
#include "app/analysis/ViewGrouping.h"
#include "app/analysis/ViewPalette.h"
#include "calc/ResultFormat.h"

namespace kelvora {

namespace {

// Bars drawn by themselves; the rest are «Прочие».
constexpr int kShownBars = 15;

QString Number(Extended value) {
  return QString::fromStdString(ResultNumberText(value));
}

}  // namespace

ContributionView::ContributionView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("contributionView"));
  answer_ = new QComboBox(this);
  answer_->setObjectName(QStringLiteral("contributionAnswer"));
  answer_->addItems({QStringLiteral("Без ограничений"), QStringLiteral("Без коротких продаж")});
  answer_->setAccessibleName(QStringLiteral("Ответ"));
  auto* answerLabel = new QLabel(QStringLiteral("Ответ:"), this);
  answerLabel->setBuddy(answer_);
  // The box keeps its first entry, so this view starts on the unconstrained answer.
  connect(answer_, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });

  chart_ = new QChart();
  chart_->legend()->setAlignment(Qt::AlignBottom);
  view_ = new QChartView(chart_, this);
  view_->setObjectName(QStringLiteral("contributionChart"));
  view_->setAccessibleName(QStringLiteral("Вклад в риск"));
  view_->setRenderHint(QPainter::Antialiasing);
  hover_ = new QLabel(this);
  hover_->setObjectName(QStringLiteral("contributionHover"));
  hover_->setAccessibleDescription(QStringLiteral("Бумага под указателем"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("contributionSummary"));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setAccessibleDescription(QStringLiteral("Риск портфеля и его разнообразие"));
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("contributionEmpty"));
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
  layout->addWidget(summary_);
  layout->addWidget(hover_);
}

void ContributionView::ShowViews(std::shared_ptr<const AnalysisViewsData> views) {
  views_ = std::move(views);
  Redraw();
}

// Same choice of answer as the composition view, but it needs contributions rather than a
// composition.
const AnswerViews* ContributionView::Current() const {
  if (!views_) return nullptr;
  const AnswerViews& a = answer_->currentIndex() == 0 ? views_->unconstrained : views_->longOnly;
  return a.hasContributions ? &a : nullptr;
}

void ContributionView::Redraw() {
  chart_->removeAllSeries();
  for (QAbstractAxis* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  hover_->clear();
  summary_->clear();
  // These are cleared first, so HoverText finds no bar when the answer has nothing to show.
  bars_.clear();
  categories_.clear();
  const AnswerViews* a = Current();
  empty_->setVisible(views_ && a == nullptr);
  empty_->setText(QStringLiteral("У этого ответа нет портфеля с риском при целевой доходности."));
  if (a == nullptr) return;
  const RiskContributions& c = a->contributions;
  QString summary =
      QStringLiteral("Риск %1, сумма вкладов %2").arg(Number(c.risk), Number(c.contributionSum));
  // The diversification ratio and the effective count are shown only when the contributions are
  // long-only.
  if (c.longOnly) {
    summary += QStringLiteral("; коэффициент диверсификации %1, эффективное число бумаг %2")
                   .arg(Number(c.diversificationRatio), Number(c.effectiveCount));
  }
  summary_->setText(summary);

  const std::vector<Extended>& share = a->contributions.varianceShare;
  std::vector<Extended> size;
  // Grouping goes by absolute share, so a large negative share still gets a bar of its own.
  for (const Extended s : share) size.push_back(std::fabs(s));
  ViewGrouping grouping = GroupSmallest(size, kShownBars);
  // Shown bars are ordered by signed share, largest first; the stable sort keeps GroupSmallest's
  // order for ties. «Прочие» is added last whatever its share.
  std::stable_sort(grouping.shown.begin(), grouping.shown.end(), [&share](int x, int y) {
    return share[static_cast<std::size_t>(x)] > share[static_cast<std::size_t>(y)];
  });
  for (const int i : grouping.shown) {
    bars_.push_back({i});
    categories_ << QString::fromStdString(views_->labels[static_cast<std::size_t>(i)]);
  }
  if (!grouping.rest.empty()) {
    bars_.push_back(grouping.rest);
    categories_ << QString::fromUtf8(kOthersLabel);
  }

  // The horizontal bars run from the bottom up: the largest share goes last, on top.
  auto* weight = new QBarSet(QStringLiteral("Вес, %"));
  weight->setColor(SecurityColour(0));
  auto* risk = new QBarSet(QStringLiteral("Доля в риске, %"));
  risk->setColor(SecurityColour(1));
  QStringList axisCategories;
  double low = 0;
  double high = 0;
  // The test decrements before the body, so b runs from size-1 down to 0 without wrapping. With
  // three bars it takes 2, 1, 0, so bars_[0] is appended last and drawn on top.
  for (std::size_t b = bars_.size(); b-- > 0;) {
    Extended w = 0;
    Extended s = 0;
    for (const int i : bars_[b]) {
      w += a->weights[static_cast<std::size_t>(i)];
      s += share[static_cast<std::size_t>(i)];
    }
    // Weights are fractions and are scaled to percent; the variance share is used as stored, since
    // the axis is in percent.
    weight->append(static_cast<double>(100 * w));
    risk->append(static_cast<double>(s));
    low = std::min({low, static_cast<double>(100 * w), static_cast<double>(s)});
    high = std::max({high, static_cast<double>(100 * w), static_cast<double>(s)});
    axisCategories << categories_[static_cast<qsizetype>(b)];
  }
  const int count = static_cast<int>(bars_.size());
  for (QBarSet* set : {weight, risk}) {
    // Bar sets count from the bottom, and count - 1 - index turns that into the top-down index of
    // bars_. With three bars, index 0 maps to 2.
    connect(set, &QBarSet::hovered, this, [this, count](bool state, int index) {
      hover_->setText(state ? HoverText(count - 1 - index) : QString());
    });
  }
  auto* series = new QHorizontalBarSeries();
  series->setObjectName(QStringLiteral("contributionBars"));
  series->append(weight);
  series->append(risk);
  chart_->addSeries(series);
  auto* axisY = new QBarCategoryAxis();
  axisY->append(axisCategories);
  // Names are short enough beside the bars; cut, they would all read «…».
  axisY->setTruncateLabels(false);
  auto* axisX = new QValueAxis();
  axisX->setTitleText(QStringLiteral("Процент"));
  // The floor keeps a margin when every bar is zero, and 3% of the span pads each end.
  const double span = std::max(high - low, 1e-9);
  axisX->setRange(low - 0.03 * span, high + 0.03 * span);
  axisX->applyNiceNumbers();
  // The axes are added before the series is attached to them.
  chart_->addAxis(axisY, Qt::AlignLeft);
  chart_->addAxis(axisX, Qt::AlignBottom);
  series->attachAxis(axisY);
  series->attachAxis(axisX);
}

QString ContributionView::HoverText(int index) const {
  const AnswerViews* a = Current();
  // An index outside the current bars gives empty text.
  if (a == nullptr || index < 0 || index >= static_cast<int>(bars_.size())) return {};
  const std::vector<int>& securities = bars_[static_cast<std::size_t>(index)];
  Extended w = 0;
  Extended c = 0;
  Extended s = 0;
  // A grouped bar shows the sums of its securities' weight, contribution and share.
  for (const int i : securities) {
    const auto k = static_cast<std::size_t>(i);
    w += a->weights[k];
    c += a->contributions.contribution[k];
    s += a->contributions.varianceShare[k];
  }
  QString text = QStringLiteral("%1: вес %2, вклад в риск %3 (%4 % риска)")
                     .arg(categories_[index], Number(w), Number(c), Number(s));
  // Marginal risk is shown only for a one-security bar; a grouped bar shows its count instead.
  if (securities.size() == 1) {
    text += QStringLiteral(", предельный риск %1")
                .arg(Number(a->contributions.marginal[static_cast<std::size_t>(securities[0])]));
  } else {
    text += QStringLiteral(", бумаг: %1").arg(securities.size());
  }
  return text;
}

bool ContributionView::Save(const QString& path) const {
  if (!IsCsvPath(path)) return SaveChartImage(view_, path, QStringLiteral("Вклад в риск"));
  std::vector<QStringList> rows;
  rows.push_back({QStringLiteral("Бумага"), QStringLiteral("Вес"),
                  QStringLiteral("Предельный риск"), QStringLiteral("Вклад в риск"),
                  QStringLiteral("Доля дисперсии, %")});
  // Without an answer, only the header row is written.
  if (const AnswerViews* a = Current()) {
    std::vector<int> order(a->weights.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const std::vector<Extended>& share = a->contributions.varianceShare;
    // All securities, «Прочие» included, are sorted by signed share, largest first. Ties keep
    // index order.
    std::stable_sort(order.begin(), order.end(), [&share](int x, int y) {
      return share[static_cast<std::size_t>(x)] > share[static_cast<std::size_t>(y)];
    });
    for (const int i : order) {
      const auto k = static_cast<std::size_t>(i);
      rows.push_back({QString::fromStdString(views_->labels[k]), Number(a->weights[k]),
                      Number(a->contributions.marginal[k]),
                      Number(a->contributions.contribution[k]), Number(share[k])});
    }
  }
  return SaveCsvRows(path, rows);
}

}  // namespace kelvora
