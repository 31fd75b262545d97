#pragma once

#include "ReportRequest.h"

// Writes one report as velmar-report is asked: the data module connects to the program's
// database without opening the pages' browsing chains, the report is set up as its action sets
// it up after the dialog, built with the program's engine and template, and written to the PDF
// file whole or not at all. Returns the exit status: 0, or 1 after a line on stderr.
class ReportCommand
{
public:
    static constexpr int ExitFailure = 1;

    // A termination signal, held back since the start, ends the run as a failure with nothing
    // written. It is looked for between two master rows of the build and between two pages of
    // the PDF, so that the connection closes in the usual way.
    static int run(const ReportRequest& request);
};
