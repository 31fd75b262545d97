/*
 * Sends prepared pages to a QPrinter. printInteractively warns when PrinterAccess finds no
 * printer. Otherwise it makes a high-resolution printer on the default device, fits its paper to
 * the report's page size and lets PrinterAccess show the dialog. It then turns the dialog's range
 * into a PageRange and hands it to print(). print() paints each chosen page from the paper's
 * corner at the printer's dots per millimetre, repeating the pages itself when the device can't
 * make copies.
 */
#include "ReportPrinter.h"

#include "PageRenderer.h"
#include "PrinterAccess.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

void fitPaper(QPrinter& printer, QSizeF size)
{
    // Wider than tall counts as landscape; the size is passed portrait-wise with the orientation
    // set apart, so 297×210 mm becomes a 210×297 page in landscape.
    const bool landscape = size.width() > size.height();
    // Full page with zero margins puts the painter's origin at the paper's corner, where pages are
    // drawn from (0, 0).
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(landscape ? size.transposed() : size, QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

PageRange chosenPages(const QPrinter& printer, int pageCount, int currentPage)
{
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        return PageRange::single(currentPage);
    case QPrinter::PageRange: {
        // The range is clamped to 1..pageCount, and a toPage of 0 means up to the last page; with
        // 5 pages, from 0 to 9 gives "1-5".
        const int from = std::max(1, printer.fromPage());
        const int to = std::min(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
        // When parse yields no range, every page prints.
        return PageRange::parse(QStringLiteral("%1-%2").arg(from).arg(to), pageCount)
            .value_or(PageRange::all(pageCount));
    }
    default:
        return PageRange::all(pageCount);
    }
}

} // namespace

QString ReportPrinter::noPrinterMessage()
{
    return QCoreApplication::translate("report::ReportPrinter",
                                       "No printer is installed. Install a printer to print the report.");
}

bool ReportPrinter::print(const PreparedReport& report, const PageRange& pages, QPrinter& printer)
{
    // A device that makes copies itself gets one pass; otherwise the pages are painted copyCount
    // times, so copyCount 3 prints pages 1, 2, 3, 1, 2, 3.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Dots per millimetre from dots per inch: 1200 dpi gives about 47.24.
    const double pixelsPerMm = printer.resolution() / 25.4;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy)
        for (int index : pages.pages()) {
            // A new sheet is started between pages only, since begin() has already opened the
            // first.
            if (!first)
                printer.newPage();
            first = false;
            PageRenderer::render(painter, report.page(index), QPointF(0, 0), pixelsPerMm);
        }
    return painter.end();
}

bool ReportPrinter::printInteractively(const PreparedReport& report, int currentPage, PrinterAccess& access,
                                       QWidget* parent)
{
    const QString title = QCoreApplication::translate("report::ReportPrinter", "Print");
    if (!access.hasPrinter()) {
        QMessageBox::warning(parent, title, noPrinterMessage());
        return false;
    }
    // The dialog starts on the default printer.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    // The paper is set before the dialog, so the dialog opens with the report's paper.
    fitPaper(printer, report.pageSize());
    if (!access.choose(printer, report.pageCount(), parent))
        return false;
    // Only a printer that can't be started reaches the error message below; a cancelled dialog
    // returned false above without a message.
    if (print(report, chosenPages(printer, report.pageCount(), currentPage), printer))
        return true;
    QMessageBox::critical(
        parent, title,
        QCoreApplication::translate("report::ReportPrinter", "The printer %1 could not be started.")
            .arg(printer.printerName()));
    return false;
}

} // namespace report
