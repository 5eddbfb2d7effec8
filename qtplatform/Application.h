#pragma once

// The application object: the Qt application with the program's look (style, fonts) and the
// rule that an exception escaping the handling of one event is shown in the standard error
// box while the event loop goes on.

#include <QApplication>

namespace kelvora {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  // Names the application on the taskbar and in the standard error box.
  static void SetTitle(const QString& title);
  static QString Title();

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kelvora
