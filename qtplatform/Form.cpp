#include "Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include "Application.h"
#include "ErrorBox.h"

namespace kelvora {
namespace {
TForm* gMainForm = nullptr;

bool IsSameOrAncestor(const QObject* ancestor, const QObject* object) {
  for (const QObject* o = object; o != nullptr; o = o->parent())
    if (o == ancestor) return true;
  return false;
}
}  // namespace

// Sees every key event of the application before its receiver does. Qt hands a key that a
// widget ignores on to its parent, and the application's filters see each of those steps:
// only the first delivery of an event is previewed.
class TForm::TKeyPreviewFilter : public QObject {
 public:
  explicit TKeyPreviewFilter(TForm* form) : QObject(form), FForm(form) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != FForm) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsPropagationOfLastEvent(key, widget)) return FLastConsumed;
    FLastEvent = key;
    FLastDelivery = TApplication::KeyPressDelivery();
    FLastTimestamp = key->timestamp();
    FLastReceiver = widget;
    int code = key->key();
    FForm->PreviewKey(code, key->modifiers());
    FLastConsumed = code == 0;
    return FLastConsumed;
  }

 private:
  bool IsPropagationOfLastEvent(const QKeyEvent* key, const QWidget* receiver) const {
    return key == FLastEvent && TApplication::KeyPressDelivery() == FLastDelivery &&
           key->timestamp() == FLastTimestamp && FLastReceiver != nullptr &&
           receiver != FLastReceiver && IsSameOrAncestor(receiver, FLastReceiver);
  }

  TForm* FForm;
  const QKeyEvent* FLastEvent = nullptr;
  quint64 FLastDelivery = 0;
  quint64 FLastTimestamp = 0;
  QPointer<QWidget> FLastReceiver;
  bool FLastConsumed = false;
};

TForm::TForm(QWidget* parent) : QWidget(parent) {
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

void TForm::SetKeyPreview(bool on) {
  FKeyPreview = on;
  if (on && FPreviewFilter == nullptr) FPreviewFilter = new TKeyPreviewFilter(this);
}

void TForm::PreviewKey(int& key, Qt::KeyboardModifiers shift) {
  if (FKeyPreview && OnKeyDown) OnKeyDown(this, key, shift);
}

void TForm::CentreOnDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TForm::DoCreate() {
  try {
    RaiseEvent(OnCreate, this);
  } catch (...) {
    ShowCurrentException(Reporter());
  }
}

void TForm::DoDestroy() {
  try {
    RaiseEvent(OnDestroy, this);
  } catch (...) {
    ShowCurrentException(Reporter());
  }
}

void TForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && gMainForm == this) QCoreApplication::quit();
}

}  // namespace kelvora
