#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// One row of a coordinates dataset as the map window keeps it: the station, its visit (or
// benthos sample) in the date window if it has one, its pixel on the map picture and the texts
// its hint shows.
struct TStationInfo
{
    qint32 StationNo = 0;
    QString StChar;                // at most one character; empty without a letter
    std::optional<qint32> VisitID; // empty when the station has no visit in the window
    qint32 X = 0;
    qint32 Y = 0;
    QString LatText;
    QString LonText;
    QString DepthText;
};

// In the dataset's order: by station number, letter, then visit.
using TStationInfoArray = QList<TStationInfo>;
