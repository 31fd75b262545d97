#pragma once

#include "DwcaMetadata.h"
#include "DwcaTable.h"

#include <QDate>
#include <QVariant>

namespace fb {
class ResultSet;
}

namespace exchange {

// The three tables of the archive, as OBIS recommends for sampling data: the Event core, the
// Occurrence extension and the ExtendedMeasurementOrFact extension, with the coverage that the
// events add up to.
class DwcaTables
{
public:
    enum EventColumn
    {
        EventId,
        ParentEventId,
        EventDate,
        LocationId,
        WaterBody,
        Latitude,
        Longitude,
        GeodeticDatum,
        MinimumDepth,
        MaximumDepth,
        EventRemarks,
        EventColumnCount
    };
    enum OccurrenceColumn
    {
        OccurrenceEventId,
        OccurrenceId,
        BasisOfRecord,
        OccurrenceStatus,
        ScientificName,
        VerbatimIdentification,
        OccurrenceColumnCount
    };

    // Where a visit or a benthos sample was taken.
    struct Place
    {
        QString eventId;
        QString parentEventId;
        QDate date;
        QString station;
        QVariant latitude;  // decimal degrees north, or null when the station has no coordinates
        QVariant longitude; // decimal degrees east
    };

    DwcaTables();

    DwcaTable events;
    DwcaTable occurrences;
    DwcaTable measurements;
    DwcaCoverage coverage;
    qint64 eventsWithoutPosition = 0;

    void addEvent(const Place& place, const QVariant& minDepth, const QVariant& maxDepth,
                  const QVariant& remarks);
    // A count: its occurrence with its abundance and biomass.
    void addCount(const QString& eventId, const QString& occurrenceId, const QString& taxon,
                  const QVariant& abundance, const QVariant& biomass, const QString& abundanceUnit,
                  const QString& biomassUnit);
    // One occurrence of a taxon's count; "absent" when the count is zero.
    void addOccurrence(const QString& eventId, const QString& occurrenceId, const QString& taxon,
                       const QVariant& abundance, const QVariant& biomass);
    // A measurement or fact; nothing for an empty value.
    void addMeasurement(const QString& eventId, const QString& occurrenceId, const QString& key,
                        const QString& type, const QVariant& value, const QString& unit);

    // The place of a row whose columns from `first` on are the station's name, the date and the
    // station's LAT_DEG, LAT_MIN, LON_DEG and LON_MIN.
    static Place place(const QString& eventId, const fb::ResultSet& row, int first);
    // Decimal degrees from whole degrees and minutes, null when either is missing.
    static QVariant degrees(const QVariant& whole, const QVariant& minutes);
};

} // namespace exchange
