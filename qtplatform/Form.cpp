/*
 * Keeps the first constructed form in a file-level pointer, cleared when that form is destroyed.
 * Exceptions from the created and destroying slots go to the error box through the form's
 * reporter, and an accepted close of that form quits the event loop.
 */
#include "Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

#include "ErrorBox.h"

namespace kelvora {
namespace {
TForm* gMainForm = nullptr;
}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent) {
  // Only while no main form exists; a form built after the main one is destroyed becomes the new
  // main form.
  if (gMainForm == nullptr) gMainForm = this;
}

TForm::~TForm() {
  if (gMainForm == this) gMainForm = nullptr;
}

TForm* TForm::MainForm() {
  return gMainForm;
}

IMessageReporter& TForm::Reporter() const {
  return FReporter != nullptr ? *FReporter : DefaultReporter();
}

void TForm::CentreOnDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // Moves the top-left corner so that the centres match: a 400×300 window on an available centre
  // of (960, 520) goes to (760, 370).
  move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TForm::DoCreate() {
  try {
    emit created();
  } catch (...) {
    ShowCurrentException(Reporter());
  }
}

void TForm::DoDestroy() {
  try {
    emit destroying();
  } catch (...) {
    ShowCurrentException(Reporter());
  }
}

void TForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Checked after the base handler, so only an accepted close of the main form ends the loop.
  if (event->isAccepted() && gMainForm == this) QCoreApplication::quit();
}

}  // namespace kelvora
