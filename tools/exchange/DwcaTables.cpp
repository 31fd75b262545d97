/*
 * Fills the archive's three tables row by row. The constructor fixes each table's file name, row
 * type and term columns, and addEvent, addOccurrence and addMeasurement fill rows by the
 * EventColumn and OccurrenceColumn enums, so those enums must keep the order of the term lists
 * given there. addCount ties one occurrence to its abundance and biomass measurements, which carry
 * the same event and occurrence ids. Events also feed the coverage and the count of top-level
 * events that have no position.
 */
#include "DwcaTables.h"

#include "NumberText.h"

#include <cmath>
#include <fb/Statement.h>

namespace exchange {

namespace {

const QString dwc = QStringLiteral("http://rs.tdwg.org/dwc/terms/");

// Pairs a term's short name, which becomes the header text, with its URI in the Darwin Core
// namespace: "eventID" gets the namespace followed by "eventID".
DwcaTable::Term term(const QString& name)
{
    return {name, dwc + name};
}

// A null value becomes an empty cell; doubles go through numbertext::format, and every other type
// uses QVariant's own text.
QString text(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return numbertext::format(value.toDouble());
    return value.toString();
}

// Null and numeric zero count alike here; addOccurrence separately checks whether both values are
// null.
bool isZeroOrNull(const QVariant& value)
{
    return value.isNull() || value.toDouble() == 0.0;
}

// A stored name such as "Calanipeda aquaedulcis, nauplii" names the taxon before the comma and
// a stage or group after it; the name alone is what matches a taxonomic register.
QString nameOnly(const QString& taxon)
{
    // Without a comma the whole name is kept, only trimmed.
    const qsizetype comma = taxon.indexOf(u',');
    return (comma < 0 ? taxon : taxon.left(comma)).trimmed();
}

} // namespace

// Each term list's order is the column order of the rows built below; the event table is the core
// and the other two are its extensions.
DwcaTables::DwcaTables()
    : events(QStringLiteral("event.txt"), dwc + QStringLiteral("Event"),
             {term(QStringLiteral("eventID")), term(QStringLiteral("parentEventID")),
              term(QStringLiteral("eventDate")), term(QStringLiteral("locationID")),
              term(QStringLiteral("waterBody")), term(QStringLiteral("decimalLatitude")),
              term(QStringLiteral("decimalLongitude")), term(QStringLiteral("geodeticDatum")),
              term(QStringLiteral("minimumDepthInMeters")), term(QStringLiteral("maximumDepthInMeters")),
              term(QStringLiteral("eventRemarks"))},
             true),
      occurrences(QStringLiteral("occurrence.txt"), dwc + QStringLiteral("Occurrence"),
                  {term(QStringLiteral("eventID")), term(QStringLiteral("occurrenceID")),
                   term(QStringLiteral("basisOfRecord")), term(QStringLiteral("occurrenceStatus")),
                   term(QStringLiteral("scientificName")), term(QStringLiteral("verbatimIdentification"))},
                  false),
      measurements(QStringLiteral("extendedmeasurementorfact.txt"),
                   QStringLiteral("http://rs.iobis.org/obis/terms/ExtendedMeasurementOrFact"),
                   {term(QStringLiteral("eventID")), term(QStringLiteral("occurrenceID")),
                    term(QStringLiteral("measurementID")), term(QStringLiteral("measurementType")),
                    term(QStringLiteral("measurementValue")), term(QStringLiteral("measurementUnit"))},
                   false)
{}

QVariant DwcaTables::degrees(const QVariant& whole, const QVariant& minutes)
{
    // If either part is missing the result is null, which addEvent reads as no position.
    if (whole.isNull() || minutes.isNull())
        return {};
    // Whole minutes carry no more than five decimals of a degree.
    const double value = whole.toDouble() + minutes.toDouble() / 60.0;
    // For example, 59 degrees and 30.5 minutes give 59.508333..., which rounds to 59.50833.
    return std::round(value * 1e5) / 1e5;
}

DwcaTables::Place DwcaTables::place(const QString& eventId, const fb::ResultSet& row, int first)
{
    // parentEventId stays empty, so a Place made here describes a top-level event until a caller
    // sets its parent.
    return {eventId,
            {},
            row.value(first + 1).toDate(),
            row.value(first).toString(),
            degrees(row.value(first + 2), row.value(first + 3)),
            degrees(row.value(first + 4), row.value(first + 5))};
}

void DwcaTables::addCount(const QString& eventId, const QString& occurrenceId, const QString& taxon,
                          const QVariant& abundance, const QVariant& biomass, const QString& abundanceUnit,
                          const QString& biomassUnit)
{
    // The occurrence row comes first, then up to two measurement rows; a null abundance or biomass
    // adds no measurement but still decides the occurrence's status.
    addOccurrence(eventId, occurrenceId, taxon, abundance, biomass);
    addMeasurement(eventId, occurrenceId, QStringLiteral("abundance"), QStringLiteral("abundance"), abundance,
                   abundanceUnit);
    addMeasurement(eventId, occurrenceId, QStringLiteral("biomass"), QStringLiteral("biomass"), biomass,
                   biomassUnit);
}

void DwcaTables::addEvent(const Place& place, const QVariant& minDepth, const QVariant& maxDepth,
                          const QVariant& remarks)
{
    QStringList row(EventColumnCount);
    row[EventId] = place.eventId;
    row[ParentEventId] = place.parentEventId;
    row[EventDate] = place.date.toString(Qt::ISODate);
    row[LocationId] = place.station;
    row[WaterBody] = QStringLiteral("Velmar Sea");
    // The position columns and the datum are filled only when there is a latitude, and only then
    // does the coverage learn the position.
    if (!place.latitude.isNull()) {
        row[Latitude] = text(place.latitude);
        row[Longitude] = text(place.longitude);
        row[GeodeticDatum] = QStringLiteral("WGS84");
        coverage.addPosition(place.latitude.toDouble(), place.longitude.toDouble());
    } else if (place.parentEventId.isEmpty()) {
        // Only events without a parent are counted, so the child events of a visit with no
        // coordinates don't raise the count again.
        ++eventsWithoutPosition;
    }
    row[MinimumDepth] = text(minDepth);
    row[MaximumDepth] = text(maxDepth);
    row[EventRemarks] = remarks.toString();
    // Every event's date goes to the coverage, with or without a position.
    coverage.addDate(place.date);
    events.addRow(row);
}

void DwcaTables::addOccurrence(const QString& eventId, const QString& occurrenceId, const QString& taxon,
                               const QVariant& abundance, const QVariant& biomass)
{
    // A count with no value at all still records the taxon; only a zero says it was not found.
    const bool absent =
        isZeroOrNull(abundance) && isZeroOrNull(biomass) && !(abundance.isNull() && biomass.isNull());
    QStringList row(OccurrenceColumnCount);
    row[OccurrenceEventId] = eventId;
    row[OccurrenceId] = occurrenceId;
    row[BasisOfRecord] = QStringLiteral("HumanObservation");
    // For example, abundance 0 with biomass null gives absent, both null gives present, and
    // abundance 0 with biomass 2.1 gives present.
    row[OccurrenceStatus] = absent ? QStringLiteral("absent") : QStringLiteral("present");
    // scientificName drops the stage after the comma, while verbatimIdentification keeps the
    // stored name whole.
    row[ScientificName] = nameOnly(taxon);
    row[VerbatimIdentification] = taxon;
    occurrences.addRow(row);
}

void DwcaTables::addMeasurement(const QString& eventId, const QString& occurrenceId, const QString& key,
                                const QString& type, const QVariant& value, const QString& unit)
{
    // Only a null value is skipped; a zero is still written as a measurement.
    if (value.isNull())
        return;
    // The measurement id hangs off the occurrence, or off the event when there is no occurrence:
    // occurrence "o7" with key "biomass" gives "o7:biomass".
    const QString owner = occurrenceId.isEmpty() ? eventId : occurrenceId;
    measurements.addRow({eventId, occurrenceId, owner + u':' + key, type, text(value), unit});
}

} // namespace exchange
