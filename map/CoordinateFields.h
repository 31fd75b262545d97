#pragma once

#include "StationInfo.h"

namespace db {
class DataSet;
class Field;
} // namespace db

// The fields of an open coordinates dataset (dtsCoordinates1 or dtsCoordinates2) that the map
// reads, looked up once; rows are read by their number, without moving the dataset.
class CoordinateFields
{
public:
    explicit CoordinateFields(const db::DataSet* coordinates);

    // Decimal degrees north and east.
    double latitude(int row) const;
    double longitude(int row) const;
    int station(int row) const;
    QString letter(int row) const; // empty without one
    // The row as the station list holds it, its pixel on the map included.
    TStationInfo stationInfo(int row) const;

private:
    const db::Field* m_station;
    const db::Field* m_letter;
    const db::Field* m_latDeg;
    const db::Field* m_latMin;
    const db::Field* m_lonDeg;
    const db::Field* m_lonMin;
    const db::Field* m_latitude;
    const db::Field* m_longitude;
    const db::Field* m_id;
    const db::Field* m_depth2;
};
