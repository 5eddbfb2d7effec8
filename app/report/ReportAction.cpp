/*
 * Drives the report from the window. AskReportChoice picks printing, PDF or HTML. Printing asks
 * for the printer first, saving asks for a path. Only then is the maker run under the busy cursor,
 * and its result is printed or written. A maker that returns nothing ends the action quietly,
 * while a write error is shown through the reporter.
 */
#include "app/report/ReportAction.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "qtplatform/UserSettings.h"

namespace kelvora {
namespace {

constexpr const char* kReportCaption = "Отчёт";

// Waits with the busy cursor while the report is made.
std::optional<MadeReport> MakeBusy(const ReportMaker& make) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::optional<MadeReport> report;
  try {
    // The cursor is restored on both paths, and an exception still reaches the caller.
    report = make();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  return report;
}

QString AskPath(QWidget* parent, ReportFormat format) {
  const QString filter = format == ReportFormat::Pdf ? QStringLiteral("Документ PDF (*.pdf)")
                                                     : QStringLiteral("Страница HTML (*.html)");
  QString path =
      QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчёт"), LastFolder(), filter);
  // The path is empty when the dialog is cancelled; the folder is remembered only for a chosen
  // path.
  if (path.isEmpty()) return path;
  RememberFolder(path);
  // A name typed without a suffix gets the chosen one.
  if (ReportFormatForPath(path) != format)
    path += format == ReportFormat::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".html");
  return path;
}

void PrintMade(QWidget* parent, const ReportMaker& make) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Печать отчёта"));
  // The report is made only after the printer is accepted, so a cancelled dialog costs no work.
  if (dialog.exec() != QDialog::Accepted) return;
  const std::optional<MadeReport> report = MakeBusy(make);
  // A maker that returns nothing prints nothing.
  if (report) PrintReport(printer, report->content, report->images);
}

}  // namespace

ReportChoice AskReportChoice(QWidget* parent) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("reportChoice"));
  box.setWindowTitle(QString::fromUtf8(kReportCaption));
  box.setText(QStringLiteral("Отчёт о задаче и её ответах: напечатать или сохранить?"));
  QPushButton* print = box.addButton(QStringLiteral("Печать…"), QMessageBox::AcceptRole);
  QPushButton* pdf = box.addButton(QStringLiteral("PDF…"), QMessageBox::AcceptRole);
  QPushButton* html = box.addButton(QStringLiteral("HTML…"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
  // PDF is the default button.
  box.setDefaultButton(pdf);
  box.exec();
  const QAbstractButton* chosen = box.clickedButton();
  if (chosen == print) return ReportChoice::Print;
  if (chosen == pdf) return ReportChoice::Pdf;
  if (chosen == html) return ReportChoice::Html;
  // The cancel button, or leaving the box by any other way, counts as Cancel.
  return ReportChoice::Cancel;
}

bool SaveReport(const QString& path, ReportFormat format, const ReportMaker& make,
                IMessageReporter& reporter) {
  const std::optional<MadeReport> report = MakeBusy(make);
  // Nothing is returned only when the maker has already told why, so no further message is shown.
  if (!report) return false;
  const QString error = WriteReport(path, format, report->content, report->images);
  if (error.isEmpty()) return true;
  reporter.ShowError(kReportCaption, "Не удалось записать отчёт в «" + path.toStdString() +
                                         "»: " + error.toStdString());
  return false;
}

void OfferReport(QWidget* parent, const ReportMaker& make, IMessageReporter& reporter) {
  const ReportChoice choice = AskReportChoice(parent);
  if (choice == ReportChoice::Cancel) return;
  if (choice == ReportChoice::Print) {
    PrintMade(parent, make);
    return;
  }
  const ReportFormat format = choice == ReportChoice::Pdf ? ReportFormat::Pdf : ReportFormat::Html;
  const QString path = AskPath(parent, format);
  // The result is not needed here: a failure has already been reported.
  if (!path.isEmpty()) (void)SaveReport(path, format, make, reporter);
}

}  // namespace kelvora
