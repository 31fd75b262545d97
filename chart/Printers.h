#pragma once

#include <functional>

// Whether at least one printer is installed. The answer comes from the system's printer list
// unless a query was set in its place (a test gives a printer or none).
bool printerInstalled();
// An empty query asks the system again.
void setPrinterQuery(std::function<bool()> query);
