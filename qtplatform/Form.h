#pragma once

// The base of the application's windows: a top-level widget that is also a TObject, with
// creation and destruction events, an optional key preview and the rule that closing the
// main window ends the application.

#include <QWidget>

#include "KeyEvents.h"
#include "platform/MessageReporter.h"
#include "platform/NotifyEvent.h"

namespace kelvora {

class TForm : public QWidget, public TObject {
 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  // Raised by DoCreate and DoDestroy. An exception from either is shown in the standard
  // error box, through Reporter(), and goes no further.
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  // With KeyPreview on, raised for every key going down anywhere in the window before the
  // focused control sees it; setting the key to 0 keeps it from the control.
  TKeyEvent OnKeyDown;

  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool on);

  // Where the window's boxes go; DefaultReporter() until a reporter is set (nullptr
  // restores it). The reporter must outlive the window.
  IMessageReporter& Reporter() const;
  void SetReporter(IMessageReporter* reporter) { FReporter = reporter; }

  // Places the window in the middle of the desktop (before it is first shown).
  void CentreOnDesktop();

  // The first form constructed; closing it ends the application's event loop.
  static TForm* MainForm();

 protected:
  // The most derived constructor calls DoCreate as its last step, so that OnCreate sees a
  // fully constructed window; the most derived destructor calls DoDestroy first.
  void DoCreate();
  void DoDestroy();

  void closeEvent(QCloseEvent* event) override;

 private:
  class TKeyPreviewFilter;
  friend class TKeyPreviewFilter;
  void PreviewKey(int& key, Qt::KeyboardModifiers shift);

  IMessageReporter* FReporter = nullptr;
  bool FKeyPreview = false;
  TKeyPreviewFilter* FPreviewFilter = nullptr;
};

}  // namespace kelvora
