#pragma once

// The report as a document: HTML made from its content, with the figures as images; written
// as a PDF page by page (A4) or as one HTML file that carries its images, or printed.

#include <QImage>
#include <QString>
#include <map>
#include <optional>

#include "app/report/ReportContent.h"

class QPagedPaintDevice;
class QTextDocument;

namespace kelvora {

// The figures as drawn; a figure without an image is left out.
using ReportImages = std::map<ReportFigure, QImage>;

enum class ReportFormat { Pdf, Html };

// By the name's suffix, any case: ".pdf" or ".html" (".htm"); nothing for any other.
std::optional<ReportFormat> ReportFormatForPath(const QString& path);

// How the HTML refers to its images: by names the document holds as resources, or carried
// in the page itself (data: addresses), for a file that a browser opens alone.
enum class ReportImageLinks { Resources, Embedded };

QString ReportHtml(const ReportContent& content, const ReportImages& images,
                   ReportImageLinks links);

// Fills `document` with the report, its images added as resources.
void FillReportDocument(QTextDocument& document, const ReportContent& content,
                        const ReportImages& images);

// Lays the report out on the device's pages and draws it (a PDF writer, a printer).
void PrintReport(QPagedPaintDevice& device, const ReportContent& content,
                 const ReportImages& images);

// Write the report to `path` whole or not at all. Return an empty text, or why the file
// could not be written (the system's words).
QString WriteReportPdf(const QString& path, const ReportContent& content,
                       const ReportImages& images);
QString WriteReportHtml(const QString& path, const ReportContent& content,
                        const ReportImages& images);
QString WriteReport(const QString& path, ReportFormat format, const ReportContent& content,
                    const ReportImages& images);

}  // namespace kelvora
