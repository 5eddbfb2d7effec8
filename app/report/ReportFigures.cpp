/*
 * Draws the report's figures with an AnalysisWindow kept off the screen at the size it opens at,
 * given the run and, when present, the views. Each figure is taken by switching to its tab,
 * letting events run and grabbing that widget as an image. The frontier is always drawn;
 * composition and contributions only when one of the two views has them.
 */
#include "app/report/ReportFigures.h"

#include <QApplication>
#include <QTabWidget>
#include <memory>

#include "app/analysis/AnalysisChartView.h"
#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/CompositionView.h"
#include "app/analysis/ContributionView.h"

namespace kelvora {
namespace {

// The size the figures are drawn at: that of the analysis window as it opens.
const QSize kFigureWindowSize(900, 720);

// Lets the shown tab lay out and paint before it is drawn.
QImage DrawTab(AnalysisWindow& window, QWidget* tab, QWidget* drawn) {
  window.Tabs()->setCurrentWidget(tab);
  // Three passes of the event loop handle the layout and painting queued by the tab switch before
  // the grab.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  return drawn->grab().toImage();
}

}  // namespace

ReportImages DrawReportFigures(const AnalysisData& data,
                               const std::optional<AnalysisViewsData>& views) {
  AnalysisWindow window;
  // Lets show() create and lay out the widgets without a visible window.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(kFigureWindowSize);
  window.ShowAnalysis(data);
  ReportImages images;
  if (views) {
    // One shared copy of the views serves both views.
    const auto shared = std::make_shared<const AnalysisViewsData>(*views);
    window.Composition()->ShowViews(shared);
    window.Contribution()->ShowViews(shared);
  }
  window.show();
  images[ReportFigure::Frontier] = DrawTab(window, window.ChartView(), window.ChartView());
  if (views && (views->unconstrained.hasComposition || views->longOnly.hasComposition))
    images[ReportFigure::Composition] = DrawTab(window, window.Composition(), window.Composition());
  if (views && (views->unconstrained.hasContributions || views->longOnly.hasContributions))
    images[ReportFigure::Contributions] =
        DrawTab(window, window.Contribution(), window.Contribution());
  window.hide();
  return images;
}

}  // namespace kelvora
