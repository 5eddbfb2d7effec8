#include "QtMessageReporter.h"

#include <QMessageBox>

namespace kelvora {

void TQtMessageReporter::ShowError(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, nullptr);
  box.exec();
}

}  // namespace kelvora
