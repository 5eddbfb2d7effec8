// Start-up: the application object, the one window, the event loop and the exit path.
// `--screenshot FILE` renders the window into FILE instead of running the loop; `--version`
// and `--help` answer before Qt starts, so they work without a display.

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <optional>

#include "MainUnit.h"
#include "Startup.h"
#include "kelvora/Version.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "qtplatform/QtMessageReporter.h"
#include "qtplatform/QtSynchronizer.h"

namespace {

constexpr const char* kHelp =
    "usage: kelvora [--screenshot FILE]\n"
    "Chooses a portfolio of securities by mean-variance analysis, in a window.\n"
    "  --screenshot FILE  renders the window into FILE (PNG) and exits\n"
    "  --help             prints this help\n"
    "  --version          prints the version\n";

// The exit code when an argument asks for the help or the version, printed on stdout.
std::optional<int> AnswerInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kelvora %s\n", kelvora::kVersion);
      return 0;
    }
  }
  return std::nullopt;
}

std::optional<QString> ScreenshotPath(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) return QString::fromLocal8Bit(argv[i + 1]);
  return std::nullopt;
}

// Lets the shown window lay out and paint, then saves what it draws.
int SaveScreenshot(QWidget& window, const QString& path) {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QDir().mkpath(QFileInfo(path).absolutePath());
  return window.grab().save(path) ? 0 : 1;
}

// Creates and shows the window, then runs the loop (or takes the screenshot).
int RunWindow(const std::optional<QString>& screenshot, kelvora::IMessageReporter& reporter) {
  kelvora::TApplication::SetTitle(QStringLiteral("Kelvora"));
  kelvora::frmMain = new kelvora::TfrmMain(kelvora::TMainServices{&reporter, {}});
  QApplication::setWindowIcon(kelvora::frmMain->windowIcon());
  kelvora::frmMain->show();
  if (const auto file = kelvora::ProblemFileArgument(QCoreApplication::arguments()))
    kelvora::frmMain->OpenProblemFile(*file);
  if (screenshot) return SaveScreenshot(*kelvora::frmMain, *screenshot);
  QApplication::exec();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerInfoOption(argc, argv)) return *answered;
  kelvora::Synchronizer::SetMainThread();
  const std::optional<QString> screenshot = ScreenshotPath(argc, argv);
  kelvora::TApplication app(argc, argv);
  kelvora::LoadQtTranslations(app);
  kelvora::TQtSynchronizer synchronizer;
  kelvora::TQtMessageReporter reporter;
  // The window and start-up are handed the reporter; the default serves what escapes to
  // the application's own event handler.
  kelvora::SetDefaultReporter(&reporter);

  const int exitCode =
      kelvora::RunGuardedStartup([&] { return RunWindow(screenshot, reporter); }, reporter);

  // The window's destruction stops serving the workers' calls and asks a run to stop.
  delete kelvora::frmMain;
  kelvora::frmMain = nullptr;
  kelvora::Synchronizer::WaitForThreads();
  kelvora::SetDefaultReporter(nullptr);
  return exitCode;
}
