// Start-up: the application object, the one window, the event loop and the exit path.
// `--screenshot FILE` renders the window into FILE instead of running the loop; `--report OUT
// FILE` writes the report of FILE without a window; `--version`, `--help` and a wrong command
// line are answered before Qt starts, without a display.

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "MainUnit.h"
#include "Startup.h"
#include "WindowPlace.h"
#include "app/report/ReportCommand.h"
#include "kelvora/Version.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "qtplatform/QtMessageReporter.h"
#include "qtplatform/QtSynchronizer.h"

namespace {

// The exit code when the command line asks for the help or the version (on standard
// output) or is wrong (the usage on standard error, exit 2).
std::optional<int> AnswerCommandLine(const kelvora::TStartupCommand& command) {
  using TAction = kelvora::TStartupCommand::TAction;
  switch (command.action) {
    case TAction::Help:
      std::printf("%s\n%s\n", kelvora::kKelvoraUsage, kelvora::kKelvoraHelp);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case TAction::Version:
      std::printf("kelvora %s\n", kelvora::kVersion);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case TAction::UsageError:
      std::fprintf(stderr, "kelvora: %s\n%s\n", command.error.c_str(), kelvora::kKelvoraUsage);
      return 2;
    case TAction::Run:
      break;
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
  // A screenshot shows the window as designed, not as this user left it.
  if (!screenshot) kelvora::RestoreWindowPlace(*kelvora::frmMain);
  kelvora::frmMain->show();
  if (const auto file = kelvora::ProblemFileArgument(QCoreApplication::arguments()))
    kelvora::frmMain->OpenProblemFile(*file);
  if (screenshot) return SaveScreenshot(*kelvora::frmMain, *screenshot);
  QApplication::exec();
  return 0;
}

// The report needs Qt's painting but no screen: the offscreen platform unless one is chosen.
int WriteReportWithoutWindow(int argc, char** argv, const std::string& out) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kelvora::Synchronizer::SetMainThread();
  kelvora::TApplication app(argc, argv);
  kelvora::LoadQtTranslations(app);
  const auto file = kelvora::ProblemFileArgument(QCoreApplication::arguments());
  try {
    return kelvora::RunReportCommand(QString::fromLocal8Bit(out.c_str()), file.value_or(QString()),
                                     std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "kelvora: отчёт не составлен: " << e.what() << '\n';
  }
  return kelvora::kReportFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const kelvora::TStartupCommand command =
      kelvora::ReadStartupCommand(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (const std::optional<int> answered = AnswerCommandLine(command)) return *answered;
  if (!command.report.empty()) return WriteReportWithoutWindow(argc, argv, command.report);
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
