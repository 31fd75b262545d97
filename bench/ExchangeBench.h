#pragma once

#include <QString>

// Rows per second of velmar-db's exchange commands, run in-process.
struct ExchangeRate
{
    qint64 rows = 0;
    double seconds = 0;    // wall clock
    double cpuSeconds = 0; // this process's processor time, which other work on the machine leaves alone
    double rowsPerSecond() const { return seconds > 0 ? rows / seconds : 0; }
    double rowsPerCpuSecond() const { return cpuSeconds > 0 ? rows / cpuSeconds : 0; }
};

// The Darwin Core Archive of `database` (events, occurrences and measurements written).
ExchangeRate measureDwcaExport(const QString& database, const QString& workDir);
// A field sheet of `rows` counts made up for the stations and taxa of a new database, read,
// checked and stored into that database.
ExchangeRate measureFieldSheetImport(int rows, const QString& workDir);
