#pragma once

#include "PageRange.h"
#include "PreparedReport.h"

class QPrinter;
class QWidget;

namespace report {

class PrinterAccess;

// Prints prepared pages, each on a sheet of the report's paper, drawn from the paper's corner.
class ReportPrinter
{
public:
    // Paints the pages on `printer`, as many copies as it asks for and can't make itself.
    // False when the printer refused to start.
    static bool print(const PreparedReport& report, const PageRange& pages, QPrinter& printer);

    // The Print button: without a printer a message says so and nothing prints; otherwise the
    // print dialog opens on the default printer, and the pages it chooses print. `currentPage`
    // counts from 0. True when something was printed.
    static bool printInteractively(const PreparedReport& report, int currentPage, PrinterAccess& access,
                                   QWidget* parent);

    static QString noPrinterMessage();
};

} // namespace report
