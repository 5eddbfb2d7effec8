#pragma once

// The base of the application's windows: a top-level widget with creation and destruction
// signals and the rule that closing the main window ends the application.

#include <QWidget>

#include "platform/MessageReporter.h"

namespace kelvora {

class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  // Where the window's boxes go; DefaultReporter() until a reporter is set (nullptr
  // restores it). The reporter must outlive the window.
  IMessageReporter& Reporter() const;
  void SetReporter(IMessageReporter* reporter) { FReporter = reporter; }

  // Places the window in the middle of the desktop (before it is first shown).
  void CentreOnDesktop();

  // The first form constructed; closing it ends the application's event loop.
  static TForm* MainForm();

 signals:
  // Emitted by DoCreate and DoDestroy. An exception from a slot is shown in the standard
  // error box, through Reporter(), and goes no further.
  void created();
  void destroying();

 protected:
  // The most derived constructor calls DoCreate as its last step, so that created() reaches a
  // fully constructed window; the most derived destructor calls DoDestroy first.
  void DoCreate();
  void DoDestroy();

  void closeEvent(QCloseEvent* event) override;

 private:
  IMessageReporter* FReporter = nullptr;
};

}  // namespace kelvora
