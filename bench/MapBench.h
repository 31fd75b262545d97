#pragma once

#include <QString>

// (c) the map window: TMainDataModule on the benchmark database, on the season with the most
// rows of the coordinates statement; timed from ShowMap to the first paint of the map, against
// the same statement read through kit/fb alone; and the heap and resident memory after 10 and
// after 100 openings.
struct MapResult
{
    int coordinateRows = 0;
    QString season;
    int openings = 0;
    double firstOpeningMs = 0;
    double medianMs = 0;
    double worstMs = 0;
    // kit/fb alone: executed and every value of every row read, with the statement prepared
    // each time and prepared once.
    double fbPreparedEachTimeMs = 0;
    double fbPreparedOnceMs = 0;
    // CPU time of the UI thread, where the embedded engine runs too: what the opening costs when
    // other processes compete for the processors.
    double cpuMedianMs = 0;
    double fbCpuPreparedEachTimeMs = 0;
    double fbCpuPreparedOnceMs = 0;
    double heapAfter10 = 0; // bytes
    double heapAfter100 = 0;
    double rssAfter10 = 0;
    double rssAfter100 = 0;
};

// Throws fb::Error when the database can't be opened.
MapResult measureMap(const QString& databaseFile, int timedOpenings);
