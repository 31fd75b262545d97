#pragma once

#include "BandPrinter.h"

namespace report {

// Places bands on pages. The report title opens the first page, the page header every page
// but the first (unless it is set for the first page too), the page footer closes every page
// at the bottom of the printable area. Data bands and footers fill the columns between them:
// top to bottom, then the next column, then a new page. A band that doesn't fit in the rest of
// a column moves on whole; one taller than an empty column is placed anyway, cut by the page.
class PageComposer
{
public:
    PageComposer(const Template& source, BandPrinter& printer, PreparedReport& report);

    void start(const ValueSource& values);
    void place(const Band& band, const ValueSource& values);
    // Closes the last page and fills in the number of pages everywhere.
    void finish(const ValueSource& values);

private:
    void beginPage(const ValueSource& values);
    void endPage(const ValueSource& values);
    void printAt(int bandIndex, QPointF origin, const ValueSource& values);

    const Template& m_source;
    BandPrinter& m_printer;
    PreparedReport& m_report;
    QRectF m_printable;
    double m_columnsBottom = 0;
    double m_columnsTop = 0;
    double m_y = 0;
    int m_column = 0;
    bool m_finished = false;
};

} // namespace report
