/*
 * Writes a widget as an SVG or PNG image, and rows of fields as semicolon-separated UTF-8 text;
 * each writer returns false when the file could not be written.
 */
#include "app/analysis/ViewExport.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

namespace kelvora {

bool SaveChartImage(QWidget* view, const QString& path, const QString& title) {
  // Only an .svg suffix, in any letter case, gives SVG; every other path is saved as PNG whatever
  // its suffix.
  if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(view->size());
    generator.setViewBox(QRect(QPoint(0, 0), view->size()));
    generator.setTitle(title);
    QPainter painter;
    if (!painter.begin(&generator)) return false;
    view->render(&painter);
    // Success needs the painter to end cleanly and the written file to be non-empty.
    return painter.end() && QFileInfo(path).size() > 0;
  }
  return view->grab().save(path, "PNG");
}

QString CsvField(const QString& field) {
  // A field is quoted only when it holds a separator, a quote or a newline; inner quotes are
  // doubled, so a"b becomes "a""b".
  if (!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('"')) &&
      !field.contains(QLatin1Char('\n'))) {
    return field;
  }
  QString quoted = field;
  quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool SaveCsvRows(const QString& path, const std::vector<QStringList>& rows) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QString text;
  for (const QStringList& row : rows) {
    QStringList fields;
    for (const QString& field : row) fields << CsvField(field);
    text += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
  }
  const QByteArray bytes = text.toUtf8();
  // The whole text is built first and written at once; a short write or a failed flush returns
  // false.
  return file.write(bytes) == bytes.size() && file.flush();
}

bool IsCsvPath(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

}  // namespace kelvora
