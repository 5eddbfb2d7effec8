#include "app/report/ReportDocument.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>

namespace kelvora {
namespace {

// The width figures take: on a page (in the document's pixels, of the 680 an A4 page with
// margins of 15 mm holds) and in a browser.
constexpr int kPageFigureWidth = 640;
constexpr int kBrowserFigureWidth = 760;
// The text's size; headings are set in points as well, since a document's own heading sizes
// grow from a default font that may be set in pixels, and then come out minute.
constexpr int kTextPoints = 10;

QString Html(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

QString FigureName(ReportFigure figure) {
  switch (figure) {
    case ReportFigure::Frontier:
      return QStringLiteral("frontier");
    case ReportFigure::Composition:
      return QStringLiteral("composition");
    case ReportFigure::Contributions:
      break;
  }
  return QStringLiteral("contributions");
}

QString ResourceName(ReportFigure figure) {
  return QStringLiteral("report:%1.png").arg(FigureName(figure));
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A table of many columns (a matrix of many securities) is set small to fit the page.
constexpr std::size_t kCompactFromColumns = 14;

QString TableHtml(const ReportTable& table) {
  // A number is never broken at its decimal comma. The smaller text of a compact table is set
  // on each cell's text: a document's table and cells do not hand a font size down, and its
  // columns are still measured at the document's size (kReportCorrelationsUpTo keeps them on
  // the page).
  const bool compact = table.header.size() >= kCompactFromColumns;
  const QString cell =
      compact ? QStringLiteral(
                    "<%1 align=\"%2\" style=\"white-space: nowrap\">"
                    "<span style=\"font-size: 7pt\">%3</span></%1>")
              : QStringLiteral("<%1 align=\"%2\" style=\"white-space: nowrap\">%3</%1>");
  QString html = QStringLiteral(
                     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"%1\" "
                     "style=\"border-collapse: collapse; margin-bottom: 8px\">\n<tr>")
                     .arg(compact ? 1 : 3);
  for (const std::string& text : table.header)
    html += cell.arg(QStringLiteral("th"), QStringLiteral("center"), Html(text));
  html += QStringLiteral("</tr>\n");
  for (const std::vector<std::string>& row : table.rows) {
    html += QStringLiteral("<tr>");
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The first cell and a security's name name the row; the rest are numbers.
      const bool name = c == 0 || (c < table.header.size() && table.header[c] == "Бумага");
      html += cell.arg(QStringLiteral("td"),
                       name ? QStringLiteral("left") : QStringLiteral("right"), Html(row[c]));
    }
    html += QStringLiteral("</tr>\n");
  }
  return html + QStringLiteral("</table>\n");
}

QString FigureHtml(ReportFigure figure, const ReportImages& images, ReportImageLinks links) {
  const auto found = images.find(figure);
  if (found == images.end() || found->second.isNull()) return {};
  const QImage& image = found->second;
  const QString source =
      links == ReportImageLinks::Resources
          ? ResourceName(figure)
          : QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Png(image).toBase64());
  const int width = links == ReportImageLinks::Resources ? kPageFigureWidth : kBrowserFigureWidth;
  const int height = image.width() > 0 ? image.height() * width / image.width() : image.height();
  return QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>\n")
      .arg(source)
      .arg(width)
      .arg(height);
}

}  // namespace

std::optional<ReportFormat> ReportFormatForPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("pdf")) return ReportFormat::Pdf;
  if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) return ReportFormat::Html;
  return std::nullopt;
}

QString ReportHtml(const ReportContent& content, const ReportImages& images,
                   ReportImageLinks links) {
  QString html = QStringLiteral(
                     "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                     "<title>%1</title>\n<style>body { font-family: sans-serif; font-size: 10pt } "
                     "h1 { font-size: 16pt } h2 { font-size: 13pt } "
                     "th { background: #e8e8e8 } td, th { padding: 2px 6px }</style>"
                     "</head>\n<body>\n<h1>%1</h1>\n")
                     .arg(Html(content.title));
  for (const std::string& line : content.lines)
    html += QStringLiteral("<p>%1</p>\n").arg(Html(line));
  for (const ReportSection& section : content.sections) {
    html += QStringLiteral("<h2>%1</h2>\n").arg(Html(section.title));
    for (const std::string& paragraph : section.paragraphs)
      html += QStringLiteral("<p>%1</p>\n").arg(Html(paragraph));
    for (const ReportTable& table : section.tables) html += TableHtml(table);
    for (const ReportFigure figure : section.figures) html += FigureHtml(figure, images, links);
  }
  return html + QStringLiteral("</body></html>\n");
}

void FillReportDocument(QTextDocument& document, const ReportContent& content,
                        const ReportImages& images) {
  QFont font = document.defaultFont();
  font.setPointSize(kTextPoints);
  document.setDefaultFont(font);
  for (const auto& [figure, image] : images)
    document.addResource(QTextDocument::ImageResource, QUrl(ResourceName(figure)), image);
  document.setHtml(ReportHtml(content, images, ReportImageLinks::Resources));
}

void PrintReport(QPagedPaintDevice& device, const ReportContent& content,
                 const ReportImages& images) {
  QTextDocument document;
  FillReportDocument(document, content, images);
  // Laid out on the page's own size in the screen's pixels, in which the document measures
  // its text (a point is 1/72 inch) and the figures' widths.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  document.setPageSize(device.pageLayout().paintRectPoints().size() * (dpi / 72.0));
  document.print(&device);
}

QString WriteReportPdf(const QString& path, const ReportContent& content,
                       const ReportImages& images) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  {
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(QString::fromStdString(content.title));
    writer.setCreator(QStringLiteral("Kelvora"));
    PrintReport(writer, content, images);
  }
  if (!file.commit()) return file.errorString();
  return {};
}

QString WriteReportHtml(const QString& path, const ReportContent& content,
                        const ReportImages& images) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  const QByteArray bytes = ReportHtml(content, images, ReportImageLinks::Embedded).toUtf8();
  if (file.write(bytes) != bytes.size() || !file.commit()) return file.errorString();
  return {};
}

QString WriteReport(const QString& path, ReportFormat format, const ReportContent& content,
                    const ReportImages& images) {
  return format == ReportFormat::Pdf ? WriteReportPdf(path, content, images)
                                     : WriteReportHtml(path, content, images);
}

}  // namespace kelvora
