/*
 * Builds the archive inside one read-only transaction. The chosen sources first add all events and
 * then all occurrences through DwcaTables, whose three tables stream their blocks straight into
 * zip entries. After the last read the transaction is committed and the tables flushed; eml.xml
 * and meta.xml are then added and the zip committed. A missing date bound widens to the whole
 * storable range, and the returned summary holds the row counts that also go into the abstract.
 */
#include "DwcaExporter.h"

#include "DwcaBenthosSource.h"
#include "DwcaPlanktonSource.h"
#include "DwcaTables.h"
#include "ZipWriter.h"

#include <fb/Transaction.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace exchange {

namespace {

// The whole range of dates that the engine can store.
const QDate earliest(1, 1, 1);
// Used when DwcaOptions leaves a bound invalid, so the sources' BETWEEN covers every date.
const QDate latest(9999, 12, 31);

} // namespace

DwcaExporter::DwcaExporter(const fb::Attachment& db, DwcaOptions options) : m_db(db), m_options(options) {}

QString DwcaExporter::title() const
{
    QString what = m_options.plankton && m_options.benthos ? QStringLiteral("Zooplankton and zoobenthos")
                   : m_options.plankton                    ? QStringLiteral("Zooplankton")
                                                           : QStringLiteral("Zoobenthos");
    return what + QStringLiteral(" of the Velmar Sea");
}

DwcaSummary DwcaExporter::write(const QString& zipFile, const QDate& today)
{
    // One snapshot, so that every file of the archive describes the same data.
    fb::Transaction transaction(m_db, fb::TransactionOptions().setReadOnly(true));
    const QDate from = m_options.from.isValid() ? m_options.from : earliest;
    const QDate till = m_options.till.isValid() ? m_options.till : latest;
    std::vector<std::unique_ptr<DwcaSource>> sources;
    if (m_options.plankton)
        sources.push_back(std::make_unique<DwcaPlanktonSource>(m_db, transaction, from, till));
    if (m_options.benthos)
        sources.push_back(std::make_unique<DwcaBenthosSource>(m_db, transaction, from, till));

    // Every entry gets midnight of `today` as its time, so the time of day never varies between
    // exports.
    ZipWriter zip(zipFile, QDateTime(today, QTime(0, 0)));
    DwcaTables tables;
    for (DwcaTable* table : {&tables.events, &tables.occurrences, &tables.measurements}) {
        // Writing an empty block first creates the entries in this order; the sink then writes
        // each later block under the same file name.
        zip.write(table->fileName(), {}); // the data files first, in this order
        table->setSink([&zip, table](const QByteArray& block) { zip.write(table->fileName(), block); });
    }
    // All sources add their events before any source adds occurrences.
    for (const auto& source : sources)
        source->addEvents(tables);
    for (const auto& source : sources)
        source->addOccurrences(tables);
    // Committed after the last query; the flush that follows only writes buffered rows and needs
    // no transaction.
    transaction.commit();
    for (DwcaTable* table : {&tables.events, &tables.occurrences, &tables.measurements})
        table->flush();

    DwcaSummary summary{tables.events.rowCount(), tables.occurrences.rowCount(),
                        tables.measurements.rowCount(), tables.eventsWithoutPosition};
    const QString abstract =
        QStringLiteral("Samples of the Velmar Sea survey exported from its Velmar database: %1 events, %2 "
                       "occurrences and %3 measurements. Zooplankton abundance in ind./m³ and biomass in "
                       "mg/m³; zoobenthos abundance in ind./m² and biomass in g/m².")
            .arg(summary.events)
            .arg(summary.occurrences)
            .arg(summary.measurements);
    const QString emlName = QStringLiteral("eml.xml");
    // tables.coverage holds the dates and positions gathered while events were added.
    zip.write(emlName, dwcametadata::eml(title(), abstract, tables.coverage, today));
    zip.write(QStringLiteral("meta.xml"),
              dwcametadata::meta({&tables.events, &tables.occurrences, &tables.measurements}, emlName));
    // Runs last, after all five entries are written.
    zip.commit();
    return summary;
}

} // namespace exchange
