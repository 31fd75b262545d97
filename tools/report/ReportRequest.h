#pragma once

#include <QString>

// One report that velmar-report is asked to write.
struct ReportRequest
{
    enum class Kind
    {
        ByStations,
        ByTaxa
    };

    Kind kind = Kind::ByStations;
    int season = 0; // the item of the dialogs' season list: 0 "April - June" to 2
    int stationFrom = 0;
    int stationTo = 0;
    QString taxon; // by taxa: the taxon's ID or name, as given
    QString output;
};
