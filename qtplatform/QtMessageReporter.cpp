/*
 * Shows the core's errors and warning questions as modal message boxes with no owner window; each
 * call blocks in exec until the box is closed.
 */
#include "QtMessageReporter.h"

#include <QMessageBox>
#include <QPushButton>

namespace kelvora {

void TQtMessageReporter::ShowError(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, nullptr);
  box.exec();
}

bool TQtMessageReporter::AskWarning(const std::string& caption, const std::string& text,
                                    const std::string& proceed, const std::string& cancel) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::NoButton, nullptr);
  QPushButton* proceedButton =
      box.addButton(QString::fromStdString(proceed), QMessageBox::AcceptRole);
  QPushButton* cancelButton =
      box.addButton(QString::fromStdString(cancel), QMessageBox::RejectRole);
  box.setDefaultButton(proceedButton);
  box.setEscapeButton(cancelButton);
  box.exec();
  // Only the proceed button gives true; Esc, the cancel button or closing the box leaves another
  // button or none clicked, so the answer is false.
  return box.clickedButton() == proceedButton;
}

}  // namespace kelvora
