/*
 * Wraps the system's printer list and the print dialog, so callers can ask whether any printer
 * exists and let the user choose one with page-range options.
 */
#include "PrinterAccess.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

bool PrinterAccess::hasPrinter() const
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool PrinterAccess::choose(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // Pages count from 1 here.
    dialog.setMinMax(1, pageCount);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace report
