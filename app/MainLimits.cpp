// «Ограничения» in the main window: the button beside the analysis button (Ctrl+L), its
// dialog editing the limits the window keeps with the problem, and the limits following N.
#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "LimitsCheck.h"
#include "LimitsDialog.h"
#include "LimitsRun.h"
#include "LimitsText.h"
#include "MainUnit.h"
#include "platform/DecimalSeparator.h"
#include "problem/ProblemExtrasForCount.h"
#include "qtplatform/Hint.h"
#include "qtplatform/Panel.h"
#include "qtplatform/SpinEdit.h"

namespace kelvora {
namespace {

// Three bars, each between two stops: a weight between its limits.
QIcon LimitsIcon(const QPalette& palette) {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette.color(QPalette::WindowText);
  // Each row gives a bar's y, then the x where it starts and ends. For example, {5, 4, 13} draws a
  // bar at y 5 from x 4 to x 13, with stops at x 2 and x 20 reaching from y 2 to y 8.
  const double bars[3][3] = {{5, 4, 13}, {11, 7, 17}, {17, 3, 10}};  // y, from, to
  for (const auto& bar : bars) {
    // The pen is set again on each pass because the stops below switch it to the thin ink pen.
    painter.setPen(QPen(QColor(32, 74, 135), 3.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(bar[1], bar[0]), QPointF(bar[2], bar[0]));
    painter.setPen(QPen(ink, 1.2));
    painter.drawLine(QPointF(2, bar[0] - 3), QPointF(2, bar[0] + 3));
    painter.drawLine(QPointF(20, bar[0] - 3), QPointF(20, bar[0] + 3));
  }
  return QIcon(pixmap);
}

}  // namespace

void TfrmMain::CreateLimitsButton() {
  const QString text = QStringLiteral("Ограничения на доли");
  btnLimits = new QToolButton(pnParams);
  btnLimits->setObjectName(QStringLiteral("btnLimits"));
  btnLimits->setGeometry(534, 20, 30, 30);
  btnLimits->setAutoRaise(true);
  // btnLimits must exist before OrderKeyboardFocus runs. That function dereferences it and changes
  // this policy to TabFocus.
  btnLimits->setFocusPolicy(Qt::NoFocus);
  btnLimits->setIcon(LimitsIcon(palette()));
  btnLimits->setIconSize({22, 22});
  btnLimits->setAccessibleName(text);
  btnLimits->setAccessibleDescription(
      QStringLiteral("Наименьшие и наибольшие доли бумаг и групп бумаг"));
  SetHint(btnLimits, text + QStringLiteral(" (Ctrl+L)"));
  SetShowHint(btnLimits, true);
  connect(btnLimits, &QToolButton::clicked, this, &TfrmMain::ShowLimitsDialog);

  // Ctrl+L, or Ctrl with the Russian layout's letter on the same key.
  auto* key = new QAction(text, this);
  key->setObjectName(QStringLiteral("actLimits"));
  key->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_L),
                     QKeySequence(Qt::ControlModifier | static_cast<Qt::Key>(0x0414))});
  key->setShortcutContext(Qt::WindowShortcut);
  addAction(key);
  connect(key, &QAction::triggered, this, &TfrmMain::ShowLimitsDialog);
  // Every step of the count reshapes the kept limits at once, whether or not the dialog has been
  // opened.
  connect(sePn, &QSpinBox::valueChanged, this, [this](int count) { LimitsFollowCount(count); });
}

std::vector<std::string> TfrmMain::NamesForCount(int count) const {
  // An empty name list stays empty. Otherwise it is cut or padded to the count: five names with a
  // count of 3 keep the first three, and a count of 7 adds two empty names.
  std::vector<std::string> names = FNames;
  if (!names.empty()) names.resize(static_cast<std::size_t>(count));
  return names;
}

void TfrmMain::ShowLimitsDialog() {
  // The dialog is built on the first call only and then kept. Later calls bring the same dialog
  // forward with whatever it holds.
  if (FLimitsDialog == nullptr) {
    // A window of its own beside the main one, closed with it.
    FLimitsDialog = new LimitsDialog(this);
    const int count = sePn->Value();
    FLimitsDialog->SetLimits(LimitsForCount(FLimits, count), count, NamesForCount(count));
    // Each edit in the dialog copies its limits back into FLimits, so FLimits is what a run and
    // the constrained answer read.
    connect(FLimitsDialog, &LimitsDialog::LimitsChanged, this,
            [this] { FLimits = FLimitsDialog->Limits(); });
  }
  FLimitsDialog->show();
  FLimitsDialog->raise();
  FLimitsDialog->activateWindow();
}

void TfrmMain::LimitsFollowCount(int count) {
  FLimits = LimitsForCount(FLimits, count);
  // Only the count and names go to an open dialog, so its current edits stay as they are.
  if (FLimitsDialog != nullptr) FLimitsDialog->SetCount(count, NamesForCount(count));
}

void TfrmMain::LimitsFollowProblem() {
  const int count = sePn->Value();
  FLimits = LimitsForCount(FLimits, count);
  // Unlike LimitsFollowCount, this hands the open dialog the whole reshaped limits again, not just
  // the count.
  if (FLimitsDialog != nullptr) FLimitsDialog->SetLimits(FLimits, count, NamesForCount(count));
}

bool TfrmMain::LimitsAnswerPending() const {
  // This is false while no job has been made yet.
  return FLimitsJob != nullptr && FLimitsJob->Pending();
}

// The limits as they stand when the run completes; the answer joins the analysis once solved,
// unless another run has completed meanwhile.
void TfrmMain::StartConstrainedAnswer() {
  if (!FLastAnalysis) return;
  const int count = FLastAnalysis->count;
  const ProblemLimits limits = LimitsForCount(FLimits, count);
  // With no limits for this count, the analysis stays unconstrained and no job starts.
  if (limits.Empty()) return;
  std::vector<std::string> groupNames;
  for (const ProblemGroup& group : limits.groups) groupNames.push_back(group.name);
  const LimitsVerdict verdict = CheckLimits(limits, count, DecimalSeparator());
  // When a limit is not a number or a group has no members, nothing is solved. A copy of the
  // analysis is marked limited and carries the verdict as its note, and the shared original is
  // left untouched.
  if (verdict.status == LimitsVerdict::Status::NotANumber ||
      verdict.status == LimitsVerdict::Status::NoMembers) {
    auto analysis = std::make_shared<AnalysisData>(*FLastAnalysis);
    analysis->limited = true;
    analysis->constrainedNote =
        "С ограничениями: " + VerdictText(verdict, groupNames).toStdString() + ".";
    FLastAnalysis = std::move(analysis);
    return;
  }
  // A single job is made and reused, so its Ready handler is connected only once.
  if (FLimitsJob == nullptr) {
    FLimitsJob = new ConstrainedAnswerJob(this);
    connect(FLimitsJob, &ConstrainedAnswerJob::Ready, this,
            [this](std::shared_ptr<const AnalysisData> answered) {
              // An answer is dropped when FLastAnalysis has been replaced since the start, because
              // FLimitsBase holds the analysis the job began from.
              if (FLastAnalysis.get() != FLimitsBase) return;
              FLastAnalysis = std::move(answered);
              FLimitsBase = nullptr;
              if (FAnalysis != nullptr) ShowLastAnalysis();
            });
  }
  // The base is recorded before starting, so a Ready answer can be matched against it.
  FLimitsBase = FLastAnalysis.get();
  FLimitsJob->Start(*FLastAnalysis, ReadLimitValues(limits, count, DecimalSeparator()).limits,
                    std::move(groupNames));
}

}  // namespace kelvora
