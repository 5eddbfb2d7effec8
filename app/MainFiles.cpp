// Problem files in the window: opening (the button, Ctrl+O, a dropped file, the command
// line), saving (the button, Ctrl+S), and the problem kept in the user's data folder when the
// window closes.
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "ImportDialog.h"
#include "MainImport.h"
#include "MainUnit.h"
#include "WindowPlace.h"
#include "problem/NoTargetReturn.h"
#include "problem/ProblemExtrasForCount.h"
#include "problem/ProblemFile.h"
#include "problem/TableProblem.h"
#include "qtplatform/Application.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/UserSettings.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

constexpr const char* kOpenCaption = "Открыть задачу";
constexpr const char* kSaveCaption = "Сохранить задачу";
constexpr const char* kLastProblemCaption = "Последняя задача";
const QString kFileFilter = QStringLiteral(
    "Задачи (*.csv *.txt);;Таблицы (*.csv);;Текст kelvora-solve (*.txt);;Все файлы (*)");

std::string FileNameText(const QString& path) {
  return QFileInfo(path).fileName().toStdString();
}

// The first local file among dropped URLs.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return std::nullopt;
}

// The menu's entry for the last problem, with the time it was kept.
QString LastProblemCaption(const QDateTime& kept) {
  return QStringLiteral("Последняя задача (сохранена при закрытии %1)")
      .arg(kept.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

// The window's security names as header hints: hints[k] for security k.
QStringList NameHints(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  QStringList hints{QString()};
  for (const std::string& name : names) hints << QString::fromStdString(name);
  return hints;
}

// A name without a suffix gets the one of the chosen type, a table unless text was chosen.
QString SuffixForFilter(const QString& filter) {
  return filter.contains(QStringLiteral("(*.txt)")) ? QStringLiteral("txt") : QStringLiteral("csv");
}

}  // namespace

QString TfrmMain::LastProblemPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/last-problem.csv");
}

void TfrmMain::BindFileEvents() {
  connect(btnOpen, &QAbstractButton::clicked, this, &TfrmMain::btnOpenClick);
  connect(btnSave, &QAbstractButton::clicked, this, &TfrmMain::btnSaveClick);
  // What was typed is kept before the box of an exception that escaped an event's handling.
  TApplication::SetExceptionRescue([this] { (void)SaveLastProblem(); });
  setAcceptDrops(true);
  // A path dropped on the target return would land in it as text.
  edEE->setAcceptDrops(false);
}

// With a last problem kept, a menu offers it next to the file dialog, saying when it was
// kept: a problem that could not be kept since leaves no doubt that this one is older.
void TfrmMain::btnOpenClick() {
  const QFileInfo lastProblem(LastProblemPath());
  if (lastProblem.exists()) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnOpen"));
    QAction* fromFile = menu.addAction(QStringLiteral("Открыть файл…"));
    fromFile->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_O));
    QAction* last = menu.addAction(LastProblemCaption(lastProblem.lastModified()));
    last->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_O));
    const QAction* chosen = menu.exec(btnOpen->mapToGlobal(QPoint(0, btnOpen->height())));
    if (chosen == last) {
      OpenLastProblem();
      return;
    }
    if (chosen != fromFile) return;
  }
  OpenFromFileDialog();
}

void TfrmMain::OpenFromFileDialog() {
  const QString path = QFileDialog::getOpenFileName(this, QString::fromUtf8(kOpenCaption),
                                                    LastFolder(), kFileFilter);
  if (path.isEmpty()) return;
  RememberFolder(path);
  OpenProblemFile(path);
}

void TfrmMain::btnSaveClick() {
  // The dialog adds the suffix itself, so that its own overwrite question sees the final
  // name; the suffix follows the type as soon as it is chosen, for the dialog matches the
  // typed name against the folder's files while it is typed.
  QFileDialog dialog(this, QString::fromUtf8(kSaveCaption), LastFolder(), kFileFilter);
  dialog.setObjectName(QStringLiteral("dlgSave"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(SuffixForFilter(dialog.selectedNameFilter()));
  connect(&dialog, &QFileDialog::filterSelected, &dialog,
          [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixForFilter(filter)); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  RememberFolder(path);
  SaveProblemFile(path);
}

bool TfrmMain::OpenLastProblem() {
  if (!OpenProblemFile(LastProblemPath())) return false;
  ShowFileInTitle(*this, QString());
  return true;
}

// Everything is read and checked before the first cell changes.
bool TfrmMain::OpenProblemFile(const QString& path) {
  if (Calculator() != nullptr) return false;
  std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
  if (!in) {
    Reporter().ShowError(kOpenCaption, "Не удалось открыть файл «" + FileNameText(path) + "»");
    return false;
  }
  if (!OpenProblemStream(in, FileNameText(path))) return false;
  ShowFileInTitle(*this, path);
  return true;
}

bool TfrmMain::OpenProblemStream(std::istream& in, const std::string& fileName) {
  if (Calculator() != nullptr) return false;
  const char separator = FZeroText.at(1).toLatin1();
  ProblemFile file;
  try {
    file = ReadProblemFile(in, separator);
  } catch (const EProblemReadError& e) {
    Reporter().ShowError(kOpenCaption, "Не удаётся прочитать файл «" + fileName + "»: " + e.what());
    return false;
  } catch (const EProblemFileError& e) {
    // A price history where a problem was expected is offered to the import instead.
    if (const HistoryOffer offer = OfferHistoryInstead(*this, in, fileName);
        offer != HistoryOffer::NotAHistory)
      return false;
    Reporter().ShowError(kOpenCaption, "Файл «" + fileName + "»: " + e.what());
    return false;
  }
  Problem& problem = file.problem;
  if (problem.count < kMinSecurities || problem.count > kMaxWindowSecurities) {
    Reporter().ShowError(kOpenCaption, CountRefusedText(problem.count));
    return false;
  }
  ConvertNumberTexts(problem, separator);

  // A problem that leaves its target to the solver keeps the target the user has typed.
  ShowProblem(problem, !SetsNoTargetReturn(problem.targetReturn));
  return true;
}

// One repaint for the whole problem; the old result no longer belongs to the tables.
void TfrmMain::ShowProblem(const Problem& problem, bool withTarget) {
  setUpdatesEnabled(false);
  sgCovTable->SetEditorMode(false);
  veEffect->SetEditorMode(false);
  ResizeTables(problem.count);
  WriteProblemToTables(problem, *sgCovTable, *veEffect);
  for (int k = 1; k <= problem.count; ++k) veWeigth->SetCells(1, k, FZeroText);
  if (withTarget) edEE->setText(QString::fromStdString(problem.targetReturn));
  ClearResult();
  FNames = problem.names;
  FRiskFree = problem.riskFree;
  FLimits = problem.limits;
  FOrder = problem.order;
  const QStringList hints = NameHints(FNames);
  for (TStringGrid* table :
       {static_cast<TStringGrid*>(sgCovTable), static_cast<TStringGrid*>(veEffect),
        static_cast<TStringGrid*>(veWeigth)})
    table->SetHeaderHints(hints);
  LimitsFollowProblem();
  setUpdatesEnabled(true);
}

bool TfrmMain::SaveProblemFile(const QString& path) {
  const QString error = WriteProblem(path);
  if (error.isEmpty()) {
    ShowFileInTitle(*this, path);
    return true;
  }
  Reporter().ShowError(kSaveCaption, "Не удалось сохранить файл «" + FileNameText(path) +
                                         "»: " + error.toStdString());
  return false;
}

// The tables as a calculation reads them: blanks the masks left are repaired first.
QString TfrmMain::WriteProblem(const QString& path) {
  NormalizeTables();
  Problem problem = ProblemFromTables(*sgCovTable, *veEffect, edEE->text().toStdString());
  if (!FNames.empty()) {
    problem.names = FNames;
    problem.names.resize(static_cast<std::size_t>(problem.count));
    for (int k = 1; k <= problem.count; ++k) {
      std::string& name = problem.names[static_cast<std::size_t>(k - 1)];
      if (name.empty()) name = std::to_string(k);
    }
  }
  problem.riskFree = FRiskFree;
  // The window shows no limits, prices or lots, but a file that had them keeps them.
  problem.limits = LimitsForCount(FLimits, problem.count);
  problem.order = OrderForCount(FOrder, problem.count);
  std::ostringstream text;
  const ProblemFormat format = ProblemFormatForFileName(QFile::encodeName(path).toStdString());
  if (!WriteProblemFile(problem, format, FZeroText.at(1).toLatin1(), text))
    return QStringLiteral("не удалось записать текст задачи");
  QSaveFile file(path);
  const std::string bytes = text.str();
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.commit())
    return file.errorString();
  // A device that takes part of the bytes and then refuses (a full disk, a file size limit)
  // can leave a short file that Qt reports as written.
  const qint64 written = QFileInfo(path).size();
  if (written != static_cast<qint64>(bytes.size()))
    return QStringLiteral("записано байт: %1 из %2").arg(written).arg(bytes.size());
  return {};
}

// The sizes change once; the spin edit is set without its row-by-row resize.
void TfrmMain::ResizeTables(int count) {
  const int old = sgCovTable->RowCount() - 1;
  {
    const QSignalBlocker quiet(sePn);
    sePn->SetValue(count);
  }
  sgCovTable->SetRowCount(count + 1);
  sgCovTable->SetColCount(count + 1);
  veEffect->SetRowCount(count + 1);
  veWeigth->SetRowCount(count + 1);
  for (int k = old + 1; k <= count; ++k) {
    const QString number = QString::number(k);
    sgCovTable->SetCells(0, k, number);
    sgCovTable->SetCells(k, 0, number);
    for (int other = 1; other <= k; ++other) {
      sgCovTable->SetCells(k, other, FZeroText);
      sgCovTable->SetCells(other, k, FZeroText);
    }
    for (TValueListEditor* list : {veEffect, veWeigth}) {
      list->SetCells(0, k, number);
      list->SetCells(1, k, FZeroText);
    }
  }
}

QString TfrmMain::SaveLastProblem() {
  const QString path = LastProblemPath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return QStringLiteral("не удалось создать папку «%1»").arg(QFileInfo(path).absolutePath());
  return WriteProblem(path);
}

// A problem that cannot be kept is said so while the window closes, and an older one is not
// left to be taken for it.
void TfrmMain::closeEvent(QCloseEvent* event) {
  SaveWindowPlace(*this);
  const QString error = SaveLastProblem();
  if (!error.isEmpty()) {
    const bool olderRemoved =
        !QFileInfo::exists(LastProblemPath()) || QFile::remove(LastProblemPath());
    Reporter().ShowError(
        kLastProblemCaption,
        "Задача не сохранена как последняя: " + error.toStdString() + ". " +
            (olderRemoved ? "«Последняя задача» её не предложит."
                          : "«Последняя задача» предложит прежнюю, более старую."));
  }
  TForm::closeEvent(event);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (Calculator() == nullptr && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

// The drop is answered first: a box opened inside it would hold up the program it came from.
void TfrmMain::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedFile(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  QTimer::singleShot(0, this, [this, file = *path] { OpenProblemFile(file); });
}

}  // namespace kelvora
