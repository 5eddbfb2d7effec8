#include "Startup.h"

#include <QString>

#include "platform/Exceptions.h"
#include "qtplatform/ErrorBox.h"

namespace kelvora {

int RunGuardedStartup(const std::function<int()>& startUp, IMessageReporter& reporter) {
  try {
    return startUp();
  } catch (const Exception& e) {
    ShowErrorBox(QString::fromUtf8(e.what()), reporter);
  } catch (...) {
    ShowErrorBox(QString(), reporter);
  }
  return 1;
}

}  // namespace kelvora
