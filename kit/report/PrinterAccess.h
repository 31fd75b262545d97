#pragma once

class QPrinter;
class QWidget;

namespace report {

// The system's printers as the preview's Print button meets them; a test puts its own in place.
class PrinterAccess
{
public:
    virtual ~PrinterAccess() = default;
    // Whether any printer is installed.
    virtual bool hasPrinter() const;
    // Shows the print dialog for `printer`, which starts on the default printer with
    // `pageCount` pages to choose from; true to print.
    virtual bool choose(QPrinter& printer, int pageCount, QWidget* parent);
};

} // namespace report
