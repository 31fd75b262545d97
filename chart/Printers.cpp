/*
 * Answers printerInstalled from a stored function when one is set, and from Qt's list of printer
 * names otherwise.
 */
#include "Printers.h"

#include <QPrinterInfo>

namespace {

// A function-local static that starts out empty.
std::function<bool()>& query()
{
    static std::function<bool()> instance;
    return instance;
}

} // namespace

bool printerInstalled()
{
    // An empty std::function tests false, so clearing the query falls back to the system.
    if (query())
        return query()();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setPrinterQuery(std::function<bool()> query_)
{
    query() = std::move(query_);
}
