#pragma once

#include <QString>

// The chart window on the data module of the benchmark database: the time from ShowChart to
// the chart's first paint, against a floor (an empty chart view in a maximised dialog to its
// first paint), and the heap kept after many openings.
struct ChartBenchResult
{
    int openings = 0;
    int categories = 0;
    double medianMs = 0;
    double worstMs = 0;
    double floorMedianMs = 0;
    double ratio() const { return floorMedianMs > 0 ? medianMs / floorMedianMs : 0; }
    // Heap in use (malloc) after 10 and after all openings, in KB.
    double heapAfter10Kb = 0;
    double heapAfterAllKb = 0;
};

// Throws fb::Error when the database can't be opened or has no sample to chart.
ChartBenchResult measureChart(const QString& databaseFile, int openings);
