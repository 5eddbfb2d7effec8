#pragma once

// The application object: the Qt application with the program's look (style, fonts) and the
// rule that an exception escaping the handling of one event is shown in the standard error
// box while the event loop goes on.

#include <QApplication>
#include <functional>

namespace kelvora {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  // Names the application in the standard error box (its main window carries the same
  // caption). Until it is set, the application name. Windows show exactly their own captions.
  static void SetTitle(const QString& title);
  static QString Title();

  // Run first when an exception escapes the handling of an event, before its box is shown:
  // the window keeps what was typed while the exception may still hold up anything else.
  // Whatever it throws is ignored. Empty: none.
  static void SetExceptionRescue(std::function<void()> rescue);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kelvora
