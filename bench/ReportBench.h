#pragma once

#include <QString>
#include <vector>

// The report by stations over every station number and one season, on the data module: built
// and exported to PDF, against its three statements run alone through kit/fb and walked the
// same way (the visits read for each station, the taxa for each visit and layer).
struct ReportSeasonTimes
{
    int month1 = 0;
    int month2 = 0;
    int pages = 0;
    int statements = 0;     // selections run by the bare walk
    double walkMs = 0;      // the statements alone
    double buildMs = 0;     // the report's pages
    double exportMs = 0;    // the PDF file
    double walkCpuMs = 0;   // CPU time of the statements alone
    double reportCpuMs = 0; // CPU time of building and exporting
};

std::vector<ReportSeasonTimes> measureReportByStations(const QString& database, int repeats);
