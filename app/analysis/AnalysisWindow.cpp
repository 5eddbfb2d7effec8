/*
 * Builds the analysis window and redraws it from the last AnalysisData handed in. ShowAnalysis
 * stores the run and calls Refresh. Refresh rebuilds the curves and the risk-free view from the
 * run and the risk-free panel, rewrites the guidance and the findings, refills the chart and the
 * table, and starts the views job. When that job is Ready, ShowViews fills the contribution
 * columns and the composition and contribution tabs. A change on the risk-free panel runs Refresh
 * again on the stored run. Security labels are placed again whenever the plot area, an axis range
 * or the window size changes.
 */
#include "app/analysis/AnalysisWindow.h"

#include <QChart>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/analysis/AnalysisChartView.h"
#include "app/analysis/AnalysisViewsJob.h"
#include "app/analysis/ChartLegend.h"
#include "app/analysis/CloseOnEscape.h"
#include "app/analysis/CompositionView.h"
#include "app/analysis/ConstrainedAnswer.h"
#include "app/analysis/ContributionView.h"
#include "app/analysis/NumberLocale.h"
#include "app/analysis/PurchaseView.h"
#include "app/analysis/RiskFreePanel.h"
#include "app/analysis/RiskFreeSeries.h"
#include "app/analysis/ViewExport.h"
#include "calc/NoSolutionText.h"
#include "calc/ResultFormat.h"
#include "calc/RiskFreePortfolio.h"
#include "platform/DecimalSeparator.h"
#include "qtplatform/UserSettings.h"

namespace kelvora {

namespace {

// Each answer keeps one colour across its curve, its target marker and the risk-free series:
// unconstrained, long-only and constrained.
const QColor kUnconstrainedColour(32, 74, 135);
const QColor kLongOnlyColour(204, 102, 0);
const QColor kConstrainedColour(46, 125, 50);
const QColor kSecurityColour(90, 90, 90);

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Every number in the chart's pointer line and the table goes through ResultNumberText, so all of
// them are formatted the same way.
QString Number(Extended value) {
  return Text(ResultNumberText(value));
}

// Builds a 2 px line series in the given colour and dash style, with risk on x and return on y.
// The objectName identifies the series; ShowPointUnderPointer relies on this for securitySeries.
QLineSeries* Line(const QString& name, const char* objectName, const QColor& colour,
                  Qt::PenStyle style, const std::vector<FrontierPoint>& points) {
  auto* series = new QLineSeries();
  series->setName(name);
  series->setObjectName(QLatin1String(objectName));
  QPen pen(colour);
  pen.setWidthF(2.0);
  pen.setStyle(style);
  series->setPen(pen);
  for (const FrontierPoint& p : points) {
    series->append(static_cast<qreal>(p.risk), static_cast<qreal>(p.ret));
  }
  return series;
}

// The marker counterpart of Line. The border is a darker shade of the fill, so markers drawn over
// one another stay apart.
QScatterSeries* Points(const QString& name, const char* objectName, const QColor& colour,
                       qreal size, const std::vector<FrontierPoint>& points,
                       QScatterSeries::MarkerShape shape = QScatterSeries::MarkerShapeCircle) {
  auto* series = new QScatterSeries();
  series->setMarkerShape(shape);
  series->setName(name);
  series->setObjectName(QLatin1String(objectName));
  series->setColor(colour);
  series->setBorderColor(colour.darker());
  series->setMarkerSize(size);
  for (const FrontierPoint& p : points) {
    series->append(static_cast<qreal>(p.risk), static_cast<qreal>(p.ret));
  }
  return series;
}

const QSize kAnalysisMinimumSize(700, 580);

// Selectable and enabled but without Qt::ItemIsEditable, so cells can be selected and copied but
// not edited.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

// RestorePlace runs after CreateControls, so a saved geometry overrides the 760 by 640 size set
// there. With nothing saved, restoreGeometry leaves that size as it is.
AnalysisWindow::AnalysisWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  CreateControls();
  RestorePlace();
  CloseOnEscape(this);
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::CreateControls() {
  setObjectName(QStringLiteral("analysisWindow"));
  setWindowTitle(QStringLiteral("Анализ портфеля"));
  resize(760, 640);
  // Below this the legend's names and the axes' numbers would be cut.
  setMinimumSize(kAnalysisMinimumSize);

  // The labels below show values that change: a screen reader reads a label's text as its
  // name, so they carry what they are as a description and keep their text as the name.
  guidance_ = new QLabel(this);
  guidance_->setObjectName(QStringLiteral("guidanceLabel"));
  guidance_->setWordWrap(true);
  guidance_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  guidance_->setAccessibleDescription(QStringLiteral("Пояснение к цели"));
  findings_ = new QLabel(this);
  findings_->setObjectName(QStringLiteral("findingsLabel"));
  findings_->setWordWrap(true);
  findings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  findings_->setAccessibleDescription(QStringLiteral("Проверка ковариационной матрицы"));
  findings_->hide();
  riskFree_ = new RiskFreePanel(this);
  // A rate or meaning edit redraws only once a run has been shown. Before that, count is 0 and
  // there is nothing to recompute.
  connect(riskFree_, &RiskFreePanel::Changed, this, [this] {
    if (analysis_.count > 0) Refresh();
  });

  // Created without a parent; the AnalysisChartView constructed with it below takes it over.
  chart_ = new QChart();
  // Axis numbers are written in NumberLocale rather than the default C formatting.
  chart_->setLocalizeNumbers(true);
  chart_->setLocale(NumberLocale());
  chart_->legend()->setAlignment(Qt::AlignRight);
  view_ = new AnalysisChartView(chart_, this);
  view_->setObjectName(QStringLiteral("chartView"));
  view_->setAccessibleName(QStringLiteral("Граница эффективности"));
  view_->setMinimumHeight(280);
  // A change of the plot area, for example a resize or wider axis labels, moves where each
  // security sits on screen, so the labels are placed again.
  connect(chart_, &QChart::plotAreaChanged, this, [this] { PlaceSecurityLabels(); });

  table_ = new QTableWidget(this);
  table_->setObjectName(QStringLiteral("weightsTable"));
  table_->setAccessibleName(QStringLiteral("Веса и риск портфелей"));
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("analysisSplitter"));
  // The frontier, the composition along it and the contributions at the target, as tabs.
  composition_ = new CompositionView(this);
  contribution_ = new ContributionView(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("analysisTabs"));
  tabs_->addTab(view_, QStringLiteral("Граница"));
  tabs_->addTab(composition_, QStringLiteral("Состав по границе"));
  tabs_->addTab(contribution_, QStringLiteral("Вклад в риск"));
  purchase_ = new PurchaseView(this);
  tabs_->addTab(purchase_, QStringLiteral("Покупка"));
  // As a child of the window, the job is deleted with it, and its destructor stops and waits for
  // any computation still running.
  viewsJob_ = new AnalysisViewsJob(this);
  connect(viewsJob_, &AnalysisViewsJob::Ready, this,
          [this](std::shared_ptr<const AnalysisViewsData> views) { ShowViews(std::move(views)); });
  splitter->addWidget(tabs_);
  splitter->addWidget(table_);
  // Extra height goes three parts to the tabs and one to the table. 460 and 180 are only the
  // starting heights.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({460, 180});

  pointer_ = new QLabel(this);
  pointer_->setObjectName(QStringLiteral("pointerLabel"));
  pointer_->setAccessibleDescription(QStringLiteral("Точка под указателем"));
  saveChart_ = new QPushButton(QStringLiteral("Сохранить график…"), this);
  saveChart_->setObjectName(QStringLiteral("saveChartButton"));
  saveChart_->setToolTip(QStringLiteral("Сохранить график в PNG или SVG"));
  saveChart_->setAccessibleName(saveChart_->text());
  connect(saveChart_, &QPushButton::clicked, this, [this] { AskSaveChart(); });
  saveTable_ = new QPushButton(QStringLiteral("Сохранить таблицу…"), this);
  saveTable_->setObjectName(QStringLiteral("saveTableButton"));
  saveTable_->setToolTip(QStringLiteral("Сохранить таблицу в CSV"));
  saveTable_->setAccessibleName(saveTable_->text());
  connect(saveTable_, &QPushButton::clicked, this, [this] { AskSaveTable(); });
  status_ = new QLabel(QStringLiteral("Нет завершённого расчёта"), this);
  status_->setObjectName(QStringLiteral("statusLabel"));
  status_->setAccessibleDescription(QStringLiteral("Состояние анализа"));

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(pointer_, 1);
  buttons->addWidget(saveChart_);
  buttons->addWidget(saveTable_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(guidance_);
  layout->addWidget(findings_);
  layout->addWidget(riskFree_);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);
  layout->addWidget(status_);
}

// The copy kept in analysis_ lets a risk-free panel change refresh the window later without the
// main window handing the run over again.
void AnalysisWindow::ShowAnalysis(const AnalysisData& analysis) {
  analysis_ = analysis;
  // The problem's own rate fills an empty field; a rate typed here stays.
  if (riskFree_->RateEdit()->text().isEmpty() && !analysis.riskFree.empty()) {
    // The blocker keeps the panel from emitting Changed for this text. That way Refresh runs once,
    // below, rather than also from the panel's handler.
    const QSignalBlocker quiet(riskFree_);
    riskFree_->RateEdit()->setText(Text(analysis.riskFree));
  }
  Refresh();
  // The purchase tab is fed the run after the frontier, the table and the views job have been set
  // up by Refresh.
  purchase_->ShowAnalysis(analysis);
}

void AnalysisWindow::Refresh() {
  const AnalysisData& analysis = analysis_;
  // The curves are rebuilt from analysis_ on every refresh; the risk-free view uses the panel's
  // current rate and meaning.
  curves_ = BuildAnalysisCurves(analysis);
  riskFreeView_ = BuildRiskFreeView(analysis, riskFree_->Rate(), riskFree_->Meaning());
  // When the target is read as something other than a return, the run marker and the long-only
  // marker move to the points the risk-free view solved for. If the view has no such point,
  // nullopt is stored and the marker disappears.
  if (riskFree_->Meaning() != TargetMeaning::Return) {
    const auto point = [](const std::optional<LongOnlyCornerPoint>& p) {
      return p ? std::optional<FrontierPoint>(FrontierPoint{p->ret, p->risk}) : std::nullopt;
    };
    curves_.run = point(riskFreeView_.target);
    curves_.longOnlyTarget = point(riskFreeView_.longOnlyTarget);
  }
  QString guidance = Text(curves_.guidance);
  // The run's own notes (refined, riskless), then the risk-free answers, follow the sentence
  // on the target.
  for (const std::string& note :
       {RefinedNoteText(analysis.run, DecimalSeparator()), RisklessNoteText(analysis.run),
        analysis.longOnlyNote, analysis.constrainedNote, riskFreeView_.note}) {
    // Empty notes are skipped, and a single space is added only between non-empty parts, so the
    // text never starts with a space or holds two spaces in a row.
    if (note.empty()) continue;
    guidance += (guidance.isEmpty() ? QString() : QStringLiteral(" ")) + Text(note);
  }
  guidance_->setText(guidance);
  QStringList findings;
  for (const std::string& finding : analysis.findings) findings << Text(finding);
  findings_->setText(findings.join(QLatin1Char('\n')));
  // With no findings the label is hidden, so it takes no room in the layout.
  findings_->setVisible(!findings.isEmpty());
  // FillChart reads curves_ and riskFreeView_, and FillTable reads both and the panel's meaning.
  // Both calls must therefore come after those two are rebuilt above.
  FillChart();
  FillTable(analysis);
  // Any job still running for an earlier call is stopped, so only this run's views reach
  // ShowViews. Until then the contribution columns, just cleared by FillTable, stay empty.
  viewsJob_->Start(analysis);
  status_->setText(QStringLiteral("Показан последний завершённый расчёт: N = %1, цель %2")
                       .arg(analysis.count)
                       .arg(Text(analysis.targetText)));
}

// Only the status line changes; the chart, the table and analysis_ keep the previous run.
void AnalysisWindow::ShowRunEnded(const QString& reason) {
  status_->setText(reason + QStringLiteral(" Показан предыдущий результат."));
}

void AnalysisWindow::FillChart() {
  // removeAllSeries deletes the series. removeAxis only hands each axis back, hence the explicit
  // delete.
  chart_->removeAllSeries();
  for (QAbstractAxis* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  // Detaches the labels from the security series just deleted, before any new series exists.
  labels_.Reset(chart_, nullptr, {});
  // The line under the pointer named a point of the last run.
  pointer_->clear();

  // The order here is the order of adding, legend entries and drawing: later series are painted
  // over earlier ones.
  std::vector<QXYSeries*> all;
  all.push_back(Line(QStringLiteral("Эффективная граница"), "efficientSeries", kUnconstrainedColour,
                     Qt::SolidLine, curves_.efficient));
  all.push_back(Line(QStringLiteral("Неэффективная ветвь"), "inefficientSeries",
                     kUnconstrainedColour, Qt::DashLine, curves_.inefficient));
  all.push_back(Line(QStringLiteral("Без коротких продаж"), "longOnlySeries", kLongOnlyColour,
                     Qt::SolidLine, curves_.longOnly));
  all.push_back(Line(QStringLiteral("С ограничениями"), "constrainedSeries", kConstrainedColour,
                     Qt::SolidLine, curves_.constrained));
  std::vector<FrontierPoint> securities;
  // The points keep the order of curves_.securities, so an index from labels_ maps back to its
  // label in ShowPointUnderPointer.
  for (const LabelledPoint& s : curves_.securities) securities.push_back(s.point);
  auto* securitySeries =
      Points(QStringLiteral("Бумаги"), "securitySeries", kSecurityColour, 8, securities);
  all.push_back(securitySeries);
  // An absent point gives an empty series rather than no series, so each marker series exists on
  // every redraw.
  const auto optional = [](const std::optional<FrontierPoint>& p) {
    return p ? std::vector<FrontierPoint>{*p} : std::vector<FrontierPoint>{};
  };
  all.push_back(Points(QStringLiteral("Портфель минимального риска"), "minVarianceSeries",
                       kUnconstrainedColour, 11, optional(curves_.minVariance),
                       QScatterSeries::MarkerShapeRotatedRectangle));
  all.push_back(Points(QStringLiteral("Портфель цели"), "runSeries", Qt::red, 14,
                       optional(curves_.run), QScatterSeries::MarkerShapeStar));
  // Drawn over the run's portfolio, smaller, so that both show where they coincide.
  all.push_back(Points(QStringLiteral("Без коротких продаж: цель"), "longOnlyTargetSeries",
                       kLongOnlyColour, 9, optional(curves_.longOnlyTarget),
                       QScatterSeries::MarkerShapeTriangle));
  all.push_back(Points(QStringLiteral("С ограничениями: цель"), "constrainedTargetSeries",
                       kConstrainedColour, 9, optional(curves_.constrainedTarget),
                       QScatterSeries::MarkerShapeRectangle));

  // The largest risk and return over the curves and markers, starting from 0, bound how far
  // RiskFreeSeries draws its lines. They are taken before those lines are added, so the lines
  // never widen their own bound.
  qreal reach = 0;
  qreal top = 0;
  for (const QXYSeries* series : all) {
    for (const QPointF& p : series->points()) {
      reach = std::max(reach, p.x());
      top = std::max(top, p.y());
    }
  }
  for (QXYSeries* series :
       RiskFreeSeries(riskFreeView_, static_cast<Extended>(reach), static_cast<Extended>(top),
                      kUnconstrainedColour, kLongOnlyColour, kConstrainedColour)) {
    all.push_back(series);
  }

  auto* axisX = new QValueAxis();
  axisX->setTitleText(QStringLiteral("Риск (стандартное отклонение)"));
  auto* axisY = new QValueAxis();
  axisY->setTitleText(QStringLiteral("Ожидаемая доходность"));
  chart_->addAxis(axisX, Qt::AlignBottom);
  chart_->addAxis(axisY, Qt::AlignLeft);
  // maxRisk starts at 0, so the x axis always begins at 0. minRet and maxRet are seeded by the
  // first point, so negative returns widen the y range instead of being cut at 0.
  qreal maxRisk = 0;
  qreal minRet = 0;
  qreal maxRet = 0;
  bool first = true;
  for (QXYSeries* series : all) {
    chart_->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    // The series pointer is captured, so the handler can tell a security marker from any other
    // series.
    connect(series, &QXYSeries::hovered, this, [this, series](const QPointF& point, bool state) {
      ShowPointUnderPointer(series, point, state);
    });
    for (const QPointF& p : series->points()) {
      maxRisk = std::max(maxRisk, p.x());
      minRet = first ? p.y() : std::min(minRet, p.y());
      maxRet = first ? p.y() : std::max(maxRet, p.y());
      first = false;
    }
  }
  // The floors keep both ranges open when every point shares one return or there are no points at
  // all. With no points the y range is -5e-8 to 5e-8. With returns 0.02 to 0.12 the span is 0.1
  // and the range is 0.015 to 0.125, before nice numbers round it.
  const qreal span = std::max(maxRet - minRet, 1e-6);
  axisX->setRange(0, maxRisk * 1.05 + 1e-9);
  axisY->setRange(minRet - span * 0.05, maxRet + span * 0.05);
  axisX->applyNiceNumbers();
  axisY->applyNiceNumbers();
  ShowLegendKeys(chart_);
  // A zoom moves the points without moving the plot: the labels follow the axes.
  for (QValueAxis* axis : {axisX, axisY})
    connect(axis, &QValueAxis::rangeChanged, this, [this] { PlaceSecurityLabels(); });
  // The labels are attached last, once the axes have their final ranges.
  labels_.Reset(chart_, securitySeries, curves_.securities);
}

void AnalysisWindow::PlaceSecurityLabels() {
  labels_.Place();
}

// Columns 0 to 6 are fixed. With a rate, column 7 holds the Sharpe ratio. With weight limits, the
// constrained weights come after those.
void AnalysisWindow::FillTable(const AnalysisData& analysis) {
  QStringList headers{QStringLiteral("Бумага"),
                      QStringLiteral("Доходность"),
                      QStringLiteral("Риск"),
                      QStringLiteral("Вес без ограничений"),
                      QStringLiteral("Вес без коротких продаж"),
                      QStringLiteral("Вклад в риск без ограничений"),
                      QStringLiteral("Вклад в риск без коротких продаж")};
  // With a rate, every portfolio's Sharpe ratio (after the contributions) and the two tangency
  // portfolios.
  const std::optional<Extended> rate = riskFreeView_.rate;
  constexpr int kSharpeColumn = 7;
  if (rate) headers << QStringLiteral("Коэффициент Шарпа");
  // Under weight limits, their answer last: a weight marked where its own limit binds.
  const int limitedColumn = static_cast<int>(headers.size());
  if (analysis.limited) headers << QStringLiteral("Вес с ограничениями");
  // One row per security, then the minimum-risk, target and long-only rows, then two tangency rows
  // when there is a rate, and the constrained row last. With 4 securities and a rate: rows 0 to 3
  // are the securities, rows 4 to 8 the summaries, and row 9 the constrained answer.
  const int limitedRow = analysis.count + (rate ? 5 : 3);
  // clear() also drops the last run's contribution cells; ShowViews writes them again for this
  // run.
  table_->clear();
  table_->setColumnCount(static_cast<int>(headers.size()));
  table_->setHorizontalHeaderLabels(headers);
  table_->setRowCount(limitedRow + (analysis.limited ? 1 : 0));
  // The weights of the target's portfolios: the run's, or those the target's meaning gives.
  const bool asReturn = riskFree_->Meaning() == TargetMeaning::Return;
  const auto weightsOf = [](const std::optional<LongOnlyCornerPoint>& p) {
    return p ? p->weights : std::vector<Extended>{};
  };
  // When the target is not a return, both weight columns come from the risk-free view's solved
  // points. An absent point gives an empty vector, which leaves its column blank.
  const std::vector<Extended> free =
      asReturn ? analysis.run.weights : weightsOf(riskFreeView_.target);
  const std::vector<Extended> longOnly =
      asReturn ? weightsOf(analysis.longOnlyAtTarget) : weightsOf(riskFreeView_.longOnlyTarget);
  for (int k = 1; k <= analysis.count; ++k) {
    const int row = k - 1;
    const auto i = static_cast<std::size_t>(row);
    // The diagonal of V is each security's variance. fmax keeps a negative entry from giving NaN;
    // such an entry shows a risk of 0.
    const Extended risk = std::sqrt(std::fmax(analysis.V(row, row), 0.0L));
    // SecurityLabel takes the security's number from 1, while the row and vector index start at 0.
    table_->setItem(row, 0, Cell(Text(analysis.SecurityLabel(k))));
    table_->setItem(row, 1, Cell(Number(analysis.returns[i])));
    table_->setItem(row, 2, Cell(Number(risk)));
    // A weight is written only where its vector reaches, so a missing answer leaves its cells
    // blank rather than failing.
    if (i < free.size()) table_->setItem(row, 3, Cell(Number(free[i])));
    if (i < longOnly.size()) table_->setItem(row, 4, Cell(Number(longOnly[i])));
    // Constrained weights are shown only for a return target. A weight whose own limit binds gets
    // BindingMark's text in brackets after it.
    if (asReturn && analysis.constrainedAtTarget) {
      const std::string mark =
          BindingMark(analysis.constrainedBinding, static_cast<std::uint32_t>(i));
      table_->setItem(row, limitedColumn,
                      Cell(Number(analysis.constrainedAtTarget->weights[i]) +
                           (mark.empty() ? QString() : QStringLiteral(" (%1)").arg(Text(mark)))));
    }
    // Each security's own Sharpe ratio, from its return and its standalone risk.
    if (rate) {
      table_->setItem(row, kSharpeColumn,
                      Cell(Number(SharpeRatio(analysis.returns[i], risk, *rate))));
    }
  }
  // Writes a summary row's name and, when its point exists, its return, its risk and, with a rate,
  // its Sharpe ratio. Weights are not repeated on these rows.
  const auto summary = [this, rate](int row, const QString& name,
                                    const std::optional<FrontierPoint>& p) {
    table_->setItem(row, 0, Cell(name));
    if (!p) return;
    table_->setItem(row, 1, Cell(Number(p->ret)));
    table_->setItem(row, 2, Cell(Number(p->risk)));
    if (rate)
      table_->setItem(row, kSharpeColumn, Cell(Number(SharpeRatio(p->ret, p->risk, *rate))));
  };
  const auto point = [](const std::optional<LongOnlyCornerPoint>& p) {
    return p ? std::optional<FrontierPoint>(FrontierPoint{p->ret, p->risk}) : std::nullopt;
  };
  summary(analysis.count, QStringLiteral("Портфель минимального риска"), curves_.minVariance);
  summary(analysis.count + 1, QStringLiteral("Портфель цели"), curves_.run);
  summary(analysis.count + 2, QStringLiteral("Без коротких продаж"), curves_.longOnlyTarget);
  // The constrained row is always named when limits apply, but it has numbers only for a return
  // target.
  if (analysis.limited)
    summary(limitedRow, QStringLiteral("С ограничениями"),
            asReturn ? curves_.constrainedTarget : std::nullopt);
  // Without a rate the two tangency rows do not exist: the row count set above has no room for
  // them.
  if (!rate) return;
  summary(analysis.count + 3, QStringLiteral("Касательный портфель"),
          point(riskFreeView_.tangency));
  summary(analysis.count + 4, QStringLiteral("Касательный без коротких продаж"),
          point(riskFreeView_.longOnlyTangency));
}

void AnalysisWindow::ShowPointUnderPointer(const QXYSeries* series, const QPointF& point,
                                           bool state) {
  // Only the security series maps a point to a label. Every other series gets index -1 and is
  // named by its legend name.
  const bool security = series->objectName() == QLatin1String("securitySeries");
  const int index = security ? labels_.IndexAt(point) : -1;
  // Runs on leaving as well, so labels_ can undo its hover state before the pointer line is
  // cleared.
  labels_.Hover(index, state);
  if (!state) {
    pointer_->clear();
    return;
  }
  // What the point is, then where: a security by its name, a portfolio or a curve by its own.
  const QString what =
      index >= 0 ? QStringLiteral("Бумага «%1»")
                       .arg(Text(curves_.securities[static_cast<std::size_t>(index)].label))
                 : series->name();
  // Return comes first and risk second, although the chart plots risk on x.
  pointer_->setText(QStringLiteral("%1: доходность %2, риск %3")
                        .arg(what)
                        .arg(Number(static_cast<Extended>(point.y())))
                        .arg(Number(static_cast<Extended>(point.x()))));
}

// Exports whatever the current tab shows. The frontier tab falls through to the chart image,
// titled with the window's title.
bool AnalysisWindow::SaveChart(const QString& path) {
  if (tabs_->currentWidget() == composition_) return composition_->Save(path);
  if (tabs_->currentWidget() == contribution_) return contribution_->Save(path);
  if (tabs_->currentWidget() == purchase_) return purchase_->Save(path);
  return SaveChartImage(view_, path, windowTitle());
}

bool AnalysisWindow::ViewsPending() const {
  return viewsJob_->Pending();
}

// The contribution columns wait for the views, which are computed off the main thread.
void AnalysisWindow::ShowViews(std::shared_ptr<const AnalysisViewsData> views) {
  // Column 5 takes the unconstrained contributions and column 6 the long-only ones. An answer
  // without contributions leaves its column blank.
  const std::pair<int, const AnswerViews*> columns[] = {{5, &views->unconstrained},
                                                        {6, &views->longOnly}};
  for (const auto& [column, answer] : columns) {
    if (!answer->hasContributions) continue;
    // Bounded by both the views' count and the table's row count, so no cell is written beyond the
    // rows FillTable made.
    for (int row = 0; row < views->count && row < table_->rowCount(); ++row) {
      const auto i = static_cast<std::size_t>(row);
      table_->setItem(row, column, Cell(Number(answer->contributions.contribution[i])));
    }
  }
  // The composition tab gets its own reference to the views; the contribution tab takes the moved
  // pointer last.
  composition_->ShowViews(views);
  contribution_->ShowViews(std::move(views));
}

// Writes the header row, then every table row, as fields joined by ';' with CRLF line ends,
// encoded in UTF-8. An empty cell becomes an empty field. Fails if the file cannot be opened or
// not every byte is written and flushed.
bool AnalysisWindow::SaveTable(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QString text;
  QStringList fields;
  for (int c = 0; c < table_->columnCount(); ++c) {
    fields << CsvField(table_->horizontalHeaderItem(c)->text());
  }
  text += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
  for (int r = 0; r < table_->rowCount(); ++r) {
    fields.clear();
    for (int c = 0; c < table_->columnCount(); ++c) {
      const QTableWidgetItem* item = table_->item(r, c);
      fields << CsvField(item != nullptr ? item->text() : QString());
    }
    text += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
  }
  const QByteArray bytes = text.toUtf8();
  return file.write(bytes) == bytes.size() && file.flush();
}

void AnalysisWindow::AskSaveChart() {
  // The composition and the contributions also export their numbers.
  QString filters = QStringLiteral("Рисунок PNG (*.png);;Рисунок SVG (*.svg)");
  // Index 0 is the frontier. Every later tab is also offered CSV.
  if (tabs_->currentIndex() > 0) filters += QStringLiteral(";;Таблица CSV (*.csv)");
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить график"), LastFolder(), filters);
  // An empty path means the dialog was cancelled; nothing is saved and the folder is not
  // remembered.
  if (path.isEmpty()) return;
  // The folder is remembered before saving, so it is kept even when the write fails.
  RememberFolder(path);
  if (!SaveChart(path)) {
    status_->setText(QStringLiteral("Не удалось сохранить график в ") + path);
  }
}

void AnalysisWindow::AskSaveTable() {
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить таблицу"), LastFolder(),
                                   QStringLiteral("Таблица CSV (*.csv)"));
  if (path.isEmpty()) return;
  RememberFolder(path);
  if (!SaveTable(path)) {
    status_->setText(QStringLiteral("Не удалось сохранить таблицу в ") + path);
  }
}

void AnalysisWindow::RestorePlace() {
  // The same key is written by SavePlace. An empty or unreadable value makes restoreGeometry
  // change nothing.
  restoreGeometry(UserSettings().value(QStringLiteral("analysis/geometry")).toByteArray());
}

void AnalysisWindow::SavePlace() const {
  UserSettings().setValue(QStringLiteral("analysis/geometry"), saveGeometry());
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
  // Saved on close, so the next window opens where this one was.
  SavePlace();
  QWidget::closeEvent(event);
}

void AnalysisWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The base handler runs first, so the labels are placed for the new size.
  PlaceSecurityLabels();
}

}  // namespace kelvora
