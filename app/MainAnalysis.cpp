// The analysis window as the main window drives it: its button (F3), and after every run the
// problem, the result, the long-only frontier and the diagnosis handed to it.
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QToolButton>

#include "MainUnit.h"
#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/LongOnlyAnswer.h"
#include "app/analysis/PurchaseView.h"
#include "calc/RisklessSecurities.h"
#include "platform/DecimalSeparator.h"
#include "problem/ProblemExtrasForCount.h"
#include "problem/ProblemValues.h"
#include "problem/TableProblem.h"
#include "qtplatform/Panel.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {

namespace {

// A frontier curve over two axes and three securities, drawn so that no icon theme is needed.
QIcon ChartIcon() {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(96, 96, 96), 1.2));
  painter.drawLine(QPointF(3, 2), QPointF(3, 19));
  painter.drawLine(QPointF(3, 19), QPointF(20, 19));
  QPainterPath curve(QPointF(19, 3));
  curve.quadTo(QPointF(4, 9), QPointF(17, 17));
  painter.setPen(QPen(QColor(32, 74, 135), 1.8));
  painter.drawPath(curve);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(204, 102, 0));
  for (const QPointF& p : {QPointF(13, 6), QPointF(15, 12), QPointF(10, 15)}) {
    painter.drawEllipse(p, 1.7, 1.7);
  }
  return QIcon(pixmap);
}

std::shared_ptr<AnalysisData> InputFromValues(const ProblemValues& values,
                                              const QString& targetText) {
  auto data = std::make_shared<AnalysisData>();
  data->count = values.count;
  data->returns = values.returns;
  data->cov = values.cov;
  data->target = values.targetReturn;
  data->targetText = targetText.toStdString();
  return data;
}

}  // namespace

void TfrmMain::CreateAnalysisButton() {
  auto* button = new QToolButton(pnParams);
  button->setObjectName(QStringLiteral("btnAnalysis"));
  button->setGeometry(500, 20, 30, 30);
  button->setAutoRaise(true);
  button->setIcon(ChartIcon());
  button->setIconSize(QSize(22, 22));
  button->setToolTip(QStringLiteral("Граница эффективности (F3)"));
  button->setAccessibleName(QStringLiteral("Анализ портфеля"));
  button->setAccessibleDescription(QStringLiteral("Граница эффективности"));
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QToolButton::clicked, this, [this] { ShowAnalysisWindow(); });
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F3), this);
  connect(shortcut, &QShortcut::activated, this, [this] { ShowAnalysisWindow(); });
  btnAnalysis = button;
}

void TfrmMain::ShowAnalysisWindow() {
  if (FAnalysis == nullptr) {
    // A child window: it closes with the main window and never keeps the program alive.
    FAnalysis = new AnalysisWindow(this);
    // Prices and lots typed in «Покупка» belong to the problem: saving it keeps them.
    connect(FAnalysis->Purchase(), &PurchaseView::OrderTextsEdited, this,
            [this](const std::vector<std::string>& prices, const std::vector<std::string>& lots) {
              FOrder.prices = prices;
              FOrder.lots = lots;
            });
    if (FLastAnalysis) ShowLastAnalysis();
  }
  FAnalysis->show();
  FAnalysis->raise();
  FAnalysis->activateWindow();
}

void TfrmMain::RememberRunInput(const QString& targetText, Extended target,
                                std::vector<std::string> findings) {
  FRunInput.reset();
  try {
    const Problem problem = ProblemFromTables(*sgCovTable, *veEffect, targetText.toStdString());
    std::shared_ptr<AnalysisData> input = InputFromValues(
        ReadProblemValues(problem, DecimalSeparator(), TNumberRule::Typed), targetText);
    input->target = target;
    input->findings = std::move(findings);
    if (static_cast<int>(FNames.size()) == input->count) input->names = FNames;
    input->riskFree = FRiskFree;
    const ProblemOrder order = OrderForCount(FOrder, input->count);
    input->prices = order.prices;
    input->lots = order.lots;
    FRunInput = std::move(input);
  } catch (const EProblemValueError&) {
    // The run's load reports the cell; there will be nothing to analyse.
  }
}

void TfrmMain::AnalyseResult(const TPackageCalculator& calculator) {
  if (!FRunInput) return;
  auto analysis = std::make_shared<AnalysisData>(*FRunInput);
  analysis->run = calculator.Result();
  FLastAnalysis = std::move(analysis);
  StartConstrainedAnswer();
  if (FAnalysis != nullptr) ShowLastAnalysis();
}

// The long-only frontier is solved only for a window that shows it: a user who never opens
// the analysis pays nothing for it after a run.
void TfrmMain::ShowLastAnalysis() {
  AnalysisData analysis = *FLastAnalysis;
  AddLongOnlyAnswer(analysis);
  FAnalysis->ShowAnalysis(analysis);
}

void TfrmMain::AnalyseRunEnded(bool stopped) {
  // A riskless security (zero variance and covariances) stops the elimination on its zero
  // pivot; the analysis still answers the risk-free questions with it.
  if (!stopped && FRunInput &&
      !SplitRiskless(static_cast<std::uint32_t>(FRunInput->count), FRunInput->cov)
           .riskless.empty()) {
    auto analysis = std::make_shared<AnalysisData>(*FRunInput);
    analysis->run.status = ClosedFormStatus::ZeroPivot;
    FLastAnalysis = std::move(analysis);
    if (FAnalysis != nullptr) ShowLastAnalysis();
    return;
  }
  if (FAnalysis == nullptr) return;
  FAnalysis->ShowRunEnded(stopped ? QStringLiteral("Расчёт прерван.")
                                  : QStringLiteral("Расчёт не дал результата."));
}

}  // namespace kelvora
