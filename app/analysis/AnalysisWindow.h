#pragma once

// The analysis window «Анализ портфеля»: the exact frontier of the last completed run with
// the securities, the run's portfolio and the long-only frontier; a table of the weights of
// both answers; guidance on the target; the covariance findings; export of the chart and
// the table. Non-modal; it only shows what the main window hands it.

#include <QWidget>
#include <memory>

#include "app/analysis/AnalysisCurves.h"
#include "app/analysis/AnalysisData.h"
#include "app/analysis/AnalysisViews.h"
#include "app/analysis/RiskFreeView.h"
#include "app/analysis/SecurityLabels.h"

class QChart;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QXYSeries;

namespace kelvora {

class AnalysisChartView;
class AnalysisViewsJob;
class CompositionView;
class ContributionView;
class PurchaseView;
class RiskFreePanel;

class AnalysisWindow : public QWidget {
  Q_OBJECT
 public:
  explicit AnalysisWindow(QWidget* parent = nullptr);
  ~AnalysisWindow() override;

  // Shows a completed run.
  void ShowAnalysis(const AnalysisData& analysis);
  // A run that ended without a result: the last result stays, the status line says why.
  void ShowRunEnded(const QString& reason);

  // Writes the chart as PNG or SVG (by the suffix) or the table as CSV (';' and the
  // locale's decimal separator). Return false when the file could not be written.
  bool SaveChart(const QString& path);
  bool SaveTable(const QString& path) const;

  // For tests and the export.
  QChart* Chart() const { return chart_; }
  QTableWidget* Table() const { return table_; }
  QLabel* Guidance() const { return guidance_; }
  QLabel* Findings() const { return findings_; }
  QLabel* Status() const { return status_; }
  const AnalysisCurves& Curves() const { return curves_; }
  QTabWidget* Tabs() const { return tabs_; }
  CompositionView* Composition() const { return composition_; }
  ContributionView* Contribution() const { return contribution_; }
  // Whether the views of the last run are still being computed.
  bool ViewsPending() const;
  RiskFreePanel* RiskFree() const { return riskFree_; }
  PurchaseView* Purchase() const { return purchase_; }
  const RiskFreeView& RiskFreeShown() const { return riskFreeView_; }
  AnalysisChartView* ChartView() const { return view_; }
  const SecurityLabels& Labels() const { return labels_; }
  QLabel* Pointer() const { return pointer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  // Shows analysis_ with the rate and the target's meaning as the panel has them.
  void Refresh();
  void FillChart();
  void FillTable(const AnalysisData& analysis);
  void ShowViews(std::shared_ptr<const AnalysisViewsData> views);
  void PlaceSecurityLabels();
  void ShowPointUnderPointer(const QXYSeries* series, const QPointF& point, bool state);
  void AskSaveChart();
  void AskSaveTable();
  void RestorePlace();
  void SavePlace() const;

  QChart* chart_ = nullptr;
  AnalysisChartView* view_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* guidance_ = nullptr;
  QLabel* findings_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* pointer_ = nullptr;
  QPushButton* saveChart_ = nullptr;
  QPushButton* saveTable_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  CompositionView* composition_ = nullptr;
  ContributionView* contribution_ = nullptr;
  AnalysisViewsJob* viewsJob_ = nullptr;
  RiskFreePanel* riskFree_ = nullptr;
  PurchaseView* purchase_ = nullptr;
  AnalysisData analysis_;
  RiskFreeView riskFreeView_;
  AnalysisCurves curves_;
  SecurityLabels labels_;
};

}  // namespace kelvora
