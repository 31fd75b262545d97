/*
 * Reads plankton station visits, their layer samples and their counts within the date window, and
 * feeds them to DwcaTables. addEvents writes each visit once as an event of its own and each
 * sample as a child of its visit or of its parent sample, with a depth range and three
 * measurements. addOccurrences writes each count, and each of its sub-taxon counts that holds a
 * value, as occurrences of the sample's event. Both group rows by the SELECT's ORDER BY,
 * remembering the last key seen.
 */
#include "DwcaPlanktonSource.h"

#include "DwcaTables.h"

#include <fb/Statement.h>
#include <fb/TerminationSignals.h>
#include <fb/Transaction.h>

namespace exchange {

namespace {

// Visits and samples have separate prefixes because their keys come from different tables.
QString visitId(int id)
{
    return QStringLiteral("velmar:pl:visit:%1").arg(id);
}

QString sampleId(int id)
{
    return QStringLiteral("velmar:pl:sample:%1").arg(id);
}

// Shared by counts and sub-taxon counts.
const QString perCubicMetre = QString::fromUtf8("ind./m³");
const QString mgPerCubicMetre = QString::fromUtf8("mg/m³");

// A null side yields the other side, and two nulls yield null. Example: 10 and null give 10, while
// 20 and 5 give 5.0 as a double.
QVariant lesser(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() ? b : a;
    return std::min(a.toDouble(), b.toDouble());
}

QVariant greater(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() ? b : a;
    return std::max(a.toDouble(), b.toDouble());
}

} // namespace

void DwcaPlanktonSource::addEvents(DwcaTables& tables)
{
    // The enumerators must follow the SELECT's column order.
    enum
    {
        Visit,
        StationName,
        Date,
        LatDeg,
        LatMin,
        LonDeg,
        LonMin,
        Sample,
        Parent,
        Depth0,
        Depth1,
        Temperature,
        Salinity,
        Ph,
        Comments
    };
    // A layer comes right after its visit and its sub-layers right after it.
    fb::Statement select(m_db, m_transaction, QStringLiteral(R"(
        SELECT V.ID, V.STATION_NAME, V."DATE", C.LAT_DEG, C.LAT_MIN, C.LON_DEG, C.LON_MIN,
               S.ID, S.PARENT, S.DEPTH_0, S.DEPTH_1, S.TEMPERATURE, S.SALINITY, S.PH, S.COMMENTS
        FROM STATIONS_P V
        LEFT JOIN COORDINATES C ON C.STATION = V.STATION AND C.ST_CHAR = V.ST_CHAR
        LEFT JOIN SAMPLES_PL S ON S.STATION = V.ID
        WHERE V."DATE" BETWEEN ? AND ?
        ORDER BY V.ID, COALESCE(S.PARENT, S.ID), S.PARENT NULLS FIRST, S.ID)"));
    // Example: visit 3 has sample 10 (no parent), sample 11 (parent 10) and sample 12 (no parent).
    // The sort keys are (10, null first), (10, 11) and (12), so the rows come as 10, 11, 12 and
    // sample 11 follows its parent.
    fb::ResultSet rows = select.openCursor(m_transaction, {m_from, m_till});
    // Starts at -1, so a first row with any other visit id begins a visit.
    int lastVisit = -1;
    DwcaTables::Place visit;
    while (rows.fetchNext()) {
        fb::TerminationSignals::throwIfRequested();
        const int id = rows.value(Visit).toInt();
        // The LEFT JOIN gives one row per sample, or a single row with a null sample for a visit
        // without samples; the visit event is written on its first row only.
        if (id != lastVisit) {
            lastVisit = id;
            visit = DwcaTables::place(visitId(id), rows, StationName);
            tables.addEvent(visit, {}, {}, {});
        }
        // A visit without samples ends up as its visit event only.
        if (rows.isNull(Sample))
            continue;
        // A copy of the visit's place, so the layer shares its station, date and position and
        // differs only in its IDs.
        DwcaTables::Place layer = visit;
        layer.eventId = sampleId(rows.value(Sample).toInt());
        // Top-level layers name the visit as parent; sub-layers name their parent sample.
        layer.parentEventId = rows.isNull(Parent) ? visit.eventId : sampleId(rows.value(Parent).toInt());
        const QVariant depth0 = rows.value(Depth0);
        const QVariant depth1 = rows.value(Depth1);
        // The depths are ordered here: DEPTH_0 20 and DEPTH_1 0 give a minimum of 0 and a maximum
        // of 20.
        tables.addEvent(layer, lesser(depth0, depth1), greater(depth0, depth1), rows.value(Comments));
        tables.addMeasurement(layer.eventId, {}, QStringLiteral("temperature"), QStringLiteral("temperature"),
                              rows.value(Temperature), QString::fromUtf8("°C"));
        tables.addMeasurement(layer.eventId, {}, QStringLiteral("salinity"), QStringLiteral("salinity"),
                              rows.value(Salinity), QString::fromUtf8("‰"));
        tables.addMeasurement(layer.eventId, {}, QStringLiteral("ph"), QStringLiteral("pH"), rows.value(Ph),
                              {});
    }
}

void DwcaPlanktonSource::addOccurrences(DwcaTables& tables)
{
    enum
    {
        Count,
        Sample,
        Abundance,
        Biomass,
        Taxon,
        Detail,
        DetailAbundance,
        DetailBiomass,
        DetailTaxon
    };
    // A sub-taxon count belongs to its count only while the count keeps the taxon it was
    // stored under, and says something only when it holds a value.
    fb::Statement select(m_db, m_transaction, QStringLiteral(R"(
        SELECT P.ID, P.SAMPLE, P.ABUNDANCE, P.BIOMASS, T.TAXON,
               D.ID, D.ABUNDANCE, D.BIOMASS, DT.TAXON
        FROM PLANKTON P
        JOIN SAMPLES_PL S ON S.ID = P.SAMPLE
        JOIN STATIONS_P V ON V.ID = S.STATION
        JOIN TAXONS_P T ON T.ID = P.TAXON
        LEFT JOIN DETAILS_PL D ON D.PARENT = P.ID AND D.PARENT_TAXON = P.TAXON
                              AND (D.ABUNDANCE IS NOT NULL OR D.BIOMASS IS NOT NULL)
        LEFT JOIN TAXONS_P DT ON DT.ID = D.TAXON
        WHERE V."DATE" BETWEEN ? AND ?
        ORDER BY P.ID, D.ID)"));
    fb::ResultSet rows = select.openCursor(m_transaction, {m_from, m_till});
    // Starts at -1, so a first row with any other count id writes its count.
    int lastCount = -1;
    QString eventId;
    while (rows.fetchNext()) {
        fb::TerminationSignals::throwIfRequested();
        const int count = rows.value(Count).toInt();
        // One row arrives per detail, or a single row with a null detail; the count itself is
        // written on its first row only.
        if (count != lastCount) {
            lastCount = count;
            // Kept for the detail rows that follow, which belong to the same sample.
            eventId = sampleId(rows.value(Sample).toInt());
            tables.addCount(eventId, QStringLiteral("velmar:pl:count:%1").arg(count),
                            rows.value(Taxon).toString(), rows.value(Abundance), rows.value(Biomass),
                            perCubicMetre, mgPerCubicMetre);
        }
        if (rows.isNull(Detail))
            continue;
        // Each sub-taxon count becomes an occurrence of its own in the same sample event, under
        // its own taxon and a subcount ID taken from the detail key.
        tables.addCount(eventId, QStringLiteral("velmar:pl:subcount:%1").arg(rows.value(Detail).toInt()),
                        rows.value(DetailTaxon).toString(), rows.value(DetailAbundance),
                        rows.value(DetailBiomass), perCubicMetre, mgPerCubicMetre);
    }
}

} // namespace exchange
