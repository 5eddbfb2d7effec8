/*
 * Makes the report without a window. ReadProblem loads and checks the problem file, and
 * SolveReportProblem answers it. MakeReport stamps the source, date and version and builds the
 * content and figures, which WriteReport then stores. Every failure is written to `err` with the
 * program's prefix and ends with kReportFailed.
 */
#include "app/report/ReportCommand.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <ostream>

#include "app/report/ReportFigures.h"
#include "kelvora/Version.h"
#include "platform/DecimalSeparator.h"
#include "problem/ProblemFile.h"

namespace kelvora {
namespace {

constexpr const char* kProgram = "kelvora: ";

std::string FileName(const QString& path) {
  return QFileInfo(path).fileName().toStdString();
}

// The problem as the window opens it, or nothing with the reason on `err`.
std::optional<Problem> ReadProblem(const QString& path, char separator, std::ostream& err) {
  // The file is opened in binary mode, with the path in the file system's encoding.
  std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
  if (!in) {
    err << kProgram << "не удалось открыть файл «" << FileName(path) << "»\n";
    return std::nullopt;
  }
  ProblemFile file;
  try {
    // Read errors and file errors are told in their own words; other exceptions pass to the
    // caller.
    file = ReadProblemFile(in, separator);
  } catch (const EProblemReadError& e) {
    err << kProgram << "не удаётся прочитать файл «" << FileName(path) << "»: " << e.what() << '\n';
    return std::nullopt;
  } catch (const EProblemFileError& e) {
    err << kProgram << "файл «" << FileName(path) << "»: " << e.what() << '\n';
    return std::nullopt;
  }
  // The count must lie within the window's limits, checked before the number texts are converted.
  if (file.problem.count < kMinSecurities || file.problem.count > kMaxWindowSecurities) {
    err << kProgram << "файл «" << FileName(path) << "»: бумаг " << file.problem.count
        << ", а в отчёт входят от " << kMinSecurities << " до " << kMaxWindowSecurities << '\n';
    return std::nullopt;
  }
  ConvertNumberTexts(file.problem, separator);
  return std::move(file.problem);
}

}  // namespace

MadeReport MakeReport(ReportInput input, const std::string& source, char separator) {
  input.source = source;
  // Local time, day first, to the minute.
  input.date =
      QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
  input.version = kVersion;
  MadeReport report;
  report.content = BuildReportContent(input, separator);
  report.images = DrawReportFigures(input.analysis, input.views);
  return report;
}

int RunReportCommand(const QString& out, const QString& problemPath, std::ostream& err) {
  const char separator = DecimalSeparator();
  const std::optional<Problem> problem = ReadProblem(problemPath, separator, err);
  if (!problem) return kReportFailed;
  ReportInput input;
  try {
    input = SolveReportProblem(*problem, separator, TNumberRule::Written);
  } catch (const EProblemValueError& e) {
    err << kProgram << "файл «" << FileName(problemPath) << "»: " << e.what() << '\n';
    return kReportFailed;
  }
  const MadeReport report = MakeReport(std::move(input), FileName(problemPath), separator);
  // The format follows the output's suffix; a suffix not known gives PDF.
  const QString error = WriteReport(out, ReportFormatForPath(out).value_or(ReportFormat::Pdf),
                                    report.content, report.images);
  if (!error.isEmpty()) {
    err << kProgram << "не удалось записать отчёт в «" << out.toStdString()
        << "»: " << error.toStdString() << '\n';
    return kReportFailed;
  }
  return kReportWritten;
}

}  // namespace kelvora
