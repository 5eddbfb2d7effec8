#pragma once

// Export of the analysis window's charts and tables: a chart view (or a widget holding
// charts) as PNG or SVG (by the suffix), rows of fields as CSV (';', quoted where needed, CRLF).

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace kelvora {

// Returns false when the file could not be written.
bool SaveChartImage(QWidget* view, const QString& path, const QString& title);
bool SaveCsvRows(const QString& path, const std::vector<QStringList>& rows);
QString CsvField(const QString& field);
bool IsCsvPath(const QString& path);

}  // namespace kelvora
