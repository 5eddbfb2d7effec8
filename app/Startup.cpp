/*
 * Loads Qt's Russian translation and runs start-up under a catch-all that turns any escaping
 * exception into exit code 1. It reads the command line twice: as std::string before Qt starts,
 * and as a QStringList for the problem file. Both readers skip the values of --screenshot and
 * --report.
 */
#include "Startup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include "app/report/ReportDocument.h"
#include "platform/Exceptions.h"
#include "qtplatform/ErrorBox.h"

namespace kelvora {

QTranslator* LoadQtTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator))
    return translator;
  // If loading or installing fails, the translator is deleted at once instead of being left with
  // the application.
  delete translator;
  return nullptr;
}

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

TStartupCommand ReadStartupCommand(const std::vector<std::string>& arguments) {
  using TAction = TStartupCommand::TAction;
  // This first pass lets --help or --version win wherever they stand, even after a bad option:
  // ["--bogus", "-h"] gives Help.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return {TAction::Help, {}, {}};
    if (argument == "--version") return {TAction::Version, {}, {}};
  }
  TStartupCommand command;
  bool file = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--screenshot") {
      // The increment consumes the option's value. When the option is the last argument, i reaches
      // size and the result is a usage error. The screenshot file itself is not kept here.
      if (++i == arguments.size()) return {TAction::UsageError, "--screenshot: не указан FILE", {}};
    } else if (argument == "--report") {
      if (++i == arguments.size()) return {TAction::UsageError, "--report: не указан OUT", {}};
      command.report = arguments[i];
      if (!ReportFormatForPath(QString::fromStdString(command.report)))
        return {
            TAction::UsageError,
            "--report: имя отчёта «" + command.report + "» должно оканчиваться на .pdf или .html",
            {}};
    } else if (argument.starts_with('-')) {
      return {TAction::UsageError, "неизвестный параметр \"" + argument + "\"", {}};
    } else {
      // Only whether some FILE appears is recorded; several FILEs are accepted.
      file = true;
    }
  }
  if (!command.report.empty() && !file)
    return {TAction::UsageError, "--report: не указан файл задачи FILE", {}};
  return command;
}

std::optional<QString> ProblemFileArgument(const QStringList& arguments) {
  // Starts at 1 to skip the program's name, which ReadStartupCommand's arguments do not include.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QStringLiteral("--screenshot") || argument == QStringLiteral("--report")) {
      ++i;
    } else if (!argument.startsWith(QLatin1Char('-'))) {
      return argument;
    }
  }
  return std::nullopt;
}

}  // namespace kelvora
