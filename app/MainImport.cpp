// «Импорт истории цен…» in the main window: the button beside the file buttons, and the
// estimated problem written into the tables in one step.
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <istream>

#include "MainImport.h"
#include "MainUnit.h"
#include "WindowPlace.h"
#include "estimate/HistoryInput.h"
#include "problem/TableProblem.h"
#include "qtplatform/Hint.h"
#include "qtplatform/Panel.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

// A price line climbing over a baseline: a history, not a file.
QIcon HistoryIcon(const QPalette& palette) {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.color(QPalette::WindowText), 1.5));
  painter.drawLine(QPointF(3, 3), QPointF(3, 19));
  painter.drawLine(QPointF(3, 19), QPointF(20, 19));
  painter.setPen(QPen(QColor(0, 120, 60), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF line[] = {{5, 15}, {9, 11}, {12, 13}, {16, 6}, {19, 8}};
  painter.drawPolyline(line, 5);
  return QIcon(pixmap);
}

}  // namespace

void TfrmMain::CreateImportButton() {
  const QString text = QStringLiteral("Импорт истории цен…");
  btnImport = new QToolButton(pnParams);
  btnImport->setObjectName(QStringLiteral("btnImport"));
  btnImport->setGeometry(456, 20, 30, 30);
  btnImport->setAutoRaise(true);
  btnImport->setFocusPolicy(Qt::NoFocus);
  btnImport->setIcon(HistoryIcon(palette()));
  btnImport->setIconSize({22, 22});
  btnImport->setAccessibleName(text);
  btnImport->setAccessibleDescription(
      QStringLiteral("Оценить доходности и ковариации по истории цен из файла CSV"));
  SetHint(btnImport, text);
  SetShowHint(btnImport, true);
  connect(btnImport, &QToolButton::clicked, this, [this] {
    if (Calculator() != nullptr) return;
    if (std::optional<Problem> problem = RunImportDialog(this, Reporter()))
      ApplyImportedProblem(*problem);
  });
}

// The target return stays as the user typed it. The tables no longer hold a file's problem.
void TfrmMain::ApplyImportedProblem(const Problem& problem) {
  ShowProblem(problem, false);
  ShowFileInTitle(*this, QString());
}

HistoryOffer OfferHistoryInstead(TfrmMain& window, std::istream& in, const std::string& fileName) {
  in.clear();
  if (!in.seekg(0)) return HistoryOffer::NotAHistory;
  HistoryInput input = ReadHistoryInput(*in.rdbuf());
  if (input.outcome != HistoryInputOutcome::Read) return HistoryOffer::NotAHistory;
  Problem problem;
  const HistoryOffer offer = OfferHistoryImport(
      &window, input.text, QString::fromStdString(fileName), window.Reporter(), problem);
  if (offer == HistoryOffer::Accepted) window.ApplyImportedProblem(problem);
  return offer;
}

}  // namespace kelvora
