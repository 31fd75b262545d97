#pragma once

#include <QString>
#include <vector>

// velmar-report by-stations over every station number, one season a run, as a whole process
// (start, connection, build, PDF, exit), against the report's three statements run alone in
// this process.
struct ReportToolSeason
{
    int season = 0; // 1 to 3, as the tool numbers them
    int month1 = 0;
    int month2 = 0;
    int pages = 0;
    double wallMs = 0;    // the tool's run
    double cpuMs = 0;     // its CPU time, the engine's included
    double walkMs = 0;    // the statements alone
    double walkCpuMs = 0; // their CPU time
};

std::vector<ReportToolSeason> measureReportTool(const QString& tool, const QString& database, int repeats);
