#pragma once

// The window's «Отчёт…»: asks whether to print the report (the system's print dialog) or
// save it as PDF or HTML, makes it and hands it on.

#include <functional>
#include <optional>

#include "app/report/ReportCommand.h"
#include "platform/MessageReporter.h"

class QWidget;

namespace kelvora {

// Makes the report of the window's problem, or nothing when there is none to make (the maker
// has said why).
using ReportMaker = std::function<std::optional<MadeReport>()>;

// What the user chose to do with the report.
enum class ReportChoice { Print, Pdf, Html, Cancel };

// Asks the choice in a small box over `parent`.
ReportChoice AskReportChoice(QWidget* parent);

// Asks the choice, then the file or the printer, makes the report and writes or prints it; a
// file that cannot be written is told through `reporter`.
void OfferReport(QWidget* parent, const ReportMaker& make, IMessageReporter& reporter);

// Makes the report and writes it to `path` in `format`; an error through `reporter`. Returns
// whether the file was written.
bool SaveReport(const QString& path, ReportFormat format, const ReportMaker& make,
                IMessageReporter& reporter);

}  // namespace kelvora
