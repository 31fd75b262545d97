/*
 * Reads benthos samples and their counts within the date window, using the source's transaction,
 * and feeds them to DwcaTables. addEvents turns each sample into one event carrying its station
 * place and makes seven measurement calls, one per reading column. addOccurrences turns each
 * benthos count into one occurrence. Both build the event ID with the same sampleId helper, so
 * each occurrence refers to an event ID that addEvents writes for the same window.
 */
#include "DwcaBenthosSource.h"

#include "DwcaTables.h"

#include <fb/Statement.h>
#include <fb/TerminationSignals.h>
#include <fb/Transaction.h>

namespace exchange {

namespace {

// The be:sample prefix keeps these IDs apart from plankton IDs; sample 42 gives an ID ending in
// be:sample:42.
QString sampleId(int id)
{
    return QStringLiteral("velmar:be:sample:%1").arg(id);
}

} // namespace

void DwcaBenthosSource::addEvents(DwcaTables& tables)
{
    // The enumerators must follow the SELECT's column order: Depth is 7 and names the eighth
    // column, B.DEPTH.
    enum
    {
        Sample,
        StationName,
        Date,
        LatDeg,
        LatMin,
        LonDeg,
        LonMin,
        Depth,
        Temperature,
        Salinity,
        Secchi,
        FlowSpeed,
        Sediment,
        Sampler,
        Square,
        Comments
    };
    // The LEFT JOINs keep a sample that lacks coordinates, sediment or sampler, with those columns
    // null. BETWEEN includes both days, and ORDER BY B.ID gives the same row order on every
    // export.
    fb::Statement select(m_db, m_transaction, QStringLiteral(R"(
        SELECT B.ID, B.STATION_NAME, B."DATE", C.LAT_DEG, C.LAT_MIN, C.LON_DEG, C.LON_MIN,
               B.DEPTH, B.TEMPERATURE, B.SALINITY, B.SECCI, B.FLOW_SPEED,
               SE.SEDIMENT_EN, SA.SAMPLER_EN, B.SQUARE, B.COMMENTS
        FROM SAMPLES_BE B
        LEFT JOIN COORDINATES C ON C.STATION = B.STATION AND C.ST_CHAR = B.ST_CHAR
        LEFT JOIN SEDIMENTS SE ON SE.ID = B.SEDIMENTS
        LEFT JOIN SAMPLERS SA ON SA.ID = B.SAMPLER
        WHERE B."DATE" BETWEEN ? AND ?
        ORDER BY B.ID)"));
    fb::ResultSet rows = select.openCursor(m_transaction, {m_from, m_till});
    while (rows.fetchNext()) {
        // Checked on every row, so a long export can stop between rows.
        fb::TerminationSignals::throwIfRequested();
        const DwcaTables::Place place =
            DwcaTables::place(sampleId(rows.value(Sample).toInt()), rows, StationName);
        // The grab takes the bottom at the station's depth.
        const QVariant depth = rows.value(Depth);
        tables.addEvent(place, depth, depth, rows.value(Comments));
        const QString& id = place.eventId;
        // Each reading is a measurement of the sample's event; the current, sediment and sampler
        // readings are passed with no unit.
        tables.addMeasurement(id, {}, QStringLiteral("temperature"), QStringLiteral("temperature"),
                              rows.value(Temperature), QString::fromUtf8("°C"));
        tables.addMeasurement(id, {}, QStringLiteral("salinity"), QStringLiteral("salinity"),
                              rows.value(Salinity), QString::fromUtf8("‰"));
        tables.addMeasurement(id, {}, QStringLiteral("transparency"),
                              QStringLiteral("transparency (Secchi depth)"), rows.value(Secchi),
                              QStringLiteral("m"));
        tables.addMeasurement(id, {}, QStringLiteral("current"), QStringLiteral("current speed"),
                              rows.value(FlowSpeed), {});
        tables.addMeasurement(id, {}, QStringLiteral("sediment"), QStringLiteral("sediment type"),
                              rows.value(Sediment), {});
        tables.addMeasurement(id, {}, QStringLiteral("sampler"), QStringLiteral("sampling instrument"),
                              rows.value(Sampler), {});
        tables.addMeasurement(id, {}, QStringLiteral("area"), QStringLiteral("sampled area"),
                              rows.value(Square), QString::fromUtf8("m²"));
    }
}

void DwcaBenthosSource::addOccurrences(DwcaTables& tables)
{
    enum
    {
        Count,
        Sample,
        Abundance,
        Biomass,
        Taxon
    };
    // The inner JOINs leave out a count whose sample or taxon row is missing. The date filter goes
    // through the sample's date, so counts match the samples that addEvents selected.
    fb::Statement select(m_db, m_transaction, QStringLiteral(R"(
        SELECT O.ID, O.SAMPLE, O.ABUNDANCE, O.BIOMASS, T.TAXON
        FROM BENTHOS O
        JOIN SAMPLES_BE B ON B.ID = O.SAMPLE
        JOIN TAXONS_B T ON T.ID = O.TAXON
        WHERE B."DATE" BETWEEN ? AND ?
        ORDER BY O.ID)"));
    fb::ResultSet rows = select.openCursor(m_transaction, {m_from, m_till});
    while (rows.fetchNext()) {
        fb::TerminationSignals::throwIfRequested();
        // The count ID comes from the BENTHOS key and the event ID from the count's sample.
        tables.addCount(sampleId(rows.value(Sample).toInt()),
                        QStringLiteral("velmar:be:count:%1").arg(rows.value(Count).toInt()),
                        rows.value(Taxon).toString(), rows.value(Abundance), rows.value(Biomass),
                        QString::fromUtf8("ind./m²"), QString::fromUtf8("g/m²"));
    }
}

} // namespace exchange
