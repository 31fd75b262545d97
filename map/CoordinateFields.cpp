/*
 * Reads station coordinate rows for the map. The constructor looks up each needed field by name
 * once. Accessors then read values by row number through Field::value(row). Latitude and longitude
 * join separate degree and minute fields through mapgeometry::DegMinToDeg, and stationInfo
 * assembles one TStationInfo from them plus the station's number, letter, visit ID, depth and
 * coordinate texts.
 */
#include "CoordinateFields.h"

#include "MapGeometry.h"

#include <db/DataSet.h>
#include <db/Field.h>

namespace {

const db::Field* fieldOf(const db::DataSet* coordinates, const char* name)
{
    return coordinates->field(QString::fromLatin1(name));
}

int number(const db::Field* field, int row)
{
    // A null value reads as 0.
    return field->value(row).toInt();
}

QString text(const db::Field* field, int row)
{
    const QVariant value = field->value(row);
    // A null value gives an empty string.
    return value.isNull() ? QString() : value.toString();
}

} // namespace

CoordinateFields::CoordinateFields(const db::DataSet* coordinates)
    : m_station(fieldOf(coordinates, "STATION")), m_letter(fieldOf(coordinates, "ST_CHAR")),
      m_latDeg(fieldOf(coordinates, "LAT_DEG")), m_latMin(fieldOf(coordinates, "LAT_MIN")),
      m_lonDeg(fieldOf(coordinates, "LON_DEG")), m_lonMin(fieldOf(coordinates, "LON_MIN")),
      m_latitude(fieldOf(coordinates, "LATITUDE")), m_longitude(fieldOf(coordinates, "LONGITUDE")),
      m_id(fieldOf(coordinates, "ID")), m_depth2(fieldOf(coordinates, "DEPTH2"))
{}

double CoordinateFields::latitude(int row) const
{
    return mapgeometry::DegMinToDeg(number(m_latDeg, row), number(m_latMin, row));
}

double CoordinateFields::longitude(int row) const
{
    return mapgeometry::DegMinToDeg(number(m_lonDeg, row), number(m_lonMin, row));
}

int CoordinateFields::station(int row) const
{
    return number(m_station, row);
}

QString CoordinateFields::letter(int row) const
{
    return text(m_letter, row);
}

TStationInfo CoordinateFields::stationInfo(int row) const
{
    TStationInfo info;
    const QVariant visit = m_id->value(row);
    // A row without an ID leaves VisitID unset, and the map treats that station as not sampled.
    if (!visit.isNull())
        info.VisitID = visit.toInt();
    info.StationNo = station(row);
    // Only the first character of the letter is kept.
    info.StChar = letter(row).left(1);
    info.DepthText = text(m_depth2, row);
    // The pixel on the map is derived from the decimal degrees, not stored in the row.
    info.X = mapgeometry::LongitudeToX(longitude(row));
    info.Y = mapgeometry::LatitudeToY(latitude(row));
    info.LatText = text(m_latitude, row);
    info.LonText = text(m_longitude, row);
    return info;
}
