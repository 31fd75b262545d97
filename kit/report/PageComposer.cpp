/*
 * Lays bands onto the prepared report's pages, tracking the current column and the y position
 * between header and footer. start opens the first page. place prints each band at the current
 * position, moving to the next column or a new page when the band doesn't fit. finish prints the
 * last footer and then resolves total-page texts on all pages. Printing always targets the
 * report's last page, and the page number passed on is the page count at that moment.
 */
#include "PageComposer.h"

namespace report {

namespace {

// Positions come from sums of millimetres; a band that fits exactly must not move on.
constexpr double Tolerance = 1e-6;

} // namespace

PageComposer::PageComposer(const Template& source, BandPrinter& printer, PreparedReport& report)
    : m_source(source), m_printer(printer), m_report(report), m_printable(source.page.printableRect())
{
    const int footer = m_source.bandOf(BandKind::PageFooter);
    // The footer's height is reserved once, and the columns on every page end above it.
    m_columnsBottom = m_printable.bottom() - (footer >= 0 ? m_source.bands[footer].height : 0);
}

void PageComposer::printAt(int bandIndex, QPointF origin, const ValueSource& values)
{
    // The newest page is the one being filled, so its number from 1 equals the page count.
    m_printer.print(m_source.bands[bandIndex], origin, values, m_report.pageCount(),
                    m_report.page(m_report.pageCount() - 1));
}

void PageComposer::start(const ValueSource& values)
{
    beginPage(values);
}

void PageComposer::beginPage(const ValueSource& values)
{
    // Tested before addPage, so only the first page gets the title.
    const bool first = m_report.pageCount() == 0;
    m_report.addPage();
    double y = m_printable.top();
    const int title = m_source.bandOf(BandKind::ReportTitle);
    if (first && title >= 0) {
        printAt(title, QPointF(m_printable.left(), y), values);
        y += m_source.bands[title].height;
    }
    const int header = m_source.bandOf(BandKind::PageHeader);
    if (header >= 0 && (!first || m_source.bands[header].onFirstPage)) {
        printAt(header, QPointF(m_printable.left(), y), values);
        y += m_source.bands[header].height;
    }
    m_columnsTop = y;
    m_y = y;
    m_column = 0;
}

void PageComposer::endPage(const ValueSource& values)
{
    const int footer = m_source.bandOf(BandKind::PageFooter);
    if (footer >= 0)
        printAt(footer, QPointF(m_printable.left(), m_columnsBottom), values);
}

void PageComposer::place(const Band& band, const ValueSource& values)
{
    // A band in an empty column is placed even when too tall, so it can't move on forever.
    const bool columnUsed = m_y > m_columnsTop + Tolerance;
    if (columnUsed && m_y + band.height > m_columnsBottom + Tolerance) {
        // With two columns, an overflow in column 0 moves to column 1. An overflow in column 1
        // makes m_column 2, which starts a new page, and beginPage resets m_column to 0.
        if (++m_column >= m_source.page.columns()) {
            endPage(values);
            beginPage(values);
        }
        // This also runs after beginPage, where m_columnsTop already holds the new page's value.
        m_y = m_columnsTop;
    }
    const QPointF origin(m_printable.left() + m_source.page.columnPositions[static_cast<size_t>(m_column)],
                         m_y);
    m_printer.print(band, origin, values, m_report.pageCount(), m_report.page(m_report.pageCount() - 1));
    m_y += band.height;
}

void PageComposer::finish(const ValueSource& values)
{
    // Without this flag, a second call would print the last footer again.
    if (m_finished)
        return;
    endPage(values);
    for (int i = 0; i < m_report.pageCount(); ++i)
        m_printer.resolveTotalPages(m_report.page(i), m_report.pageCount());
    m_report.setFinished();
    m_finished = true;
}

} // namespace report
