/*
 * Measures velmar-db's Darwin Core Archive export and field sheet import in this process, as wall
 * and CPU seconds. fieldSheet reads the stations and top-level taxa of a database and writes a CSV
 * of counts made up from them. measureFieldSheetImport creates a new database, writes that sheet
 * into the work directory, attaches again with the importer's page buffers, and times reading the
 * sheet and storing it. In both measurements the clock starts after attaching and stops before
 * detaching.
 */
#include "ExchangeBench.h"

#include "BenchClock.h"

#include <DatabaseBuilder.h>
#include <DwcaExporter.h>
#include <FieldSheet.h>
#include <PlanktonImporter.h>
#include <QDate>
#include <QFile>
#include <QStringList>
#include <fb/Attachment.h>
#include <fb/Statement.h>
#include <fb/Transaction.h>
#include <stdexcept>

namespace {

// Layers 0-10 and 10-20 of one visit per station and day, every top-level taxon in each.
QByteArray fieldSheet(const fb::ConnectionParams& params, int rows)
{
    fb::Attachment db = fb::Attachment::attach(params);
    QList<QPair<int, QString>> stations;
    QStringList taxa;
    {
        // Read-only: the stations and taxa are only read. The attachment is detached before the
        // sheet is built.
        fb::Transaction t(db, fb::TransactionOptions().setReadOnly(true));
        fb::Statement s(db, t, QStringLiteral("SELECT STATION, ST_CHAR FROM COORDINATES ORDER BY 1, 2"));
        fb::ResultSet r = s.openCursor(t);
        while (r.fetchNext())
            stations.append({r.value(0).toInt(), r.value(1).toString()});
        fb::Statement x(db, t, QStringLiteral("SELECT TAXON FROM TAXONS_P WHERE PARENT IS NULL ORDER BY ID"));
        r = x.openCursor(t);
        while (r.fetchNext())
            taxa << r.value(0).toString();
        t.commit();
    }
    db.detach();
    QByteArray sheet =
        "station,letter,date,depth_from,depth_to,temperature,salinity,ph,taxon,abundance,biomass\n";
    int written = 0;
    // Visits go round the stations, and the day moves on after each full round: with 3 stations,
    // visits 0 to 2 fall on 2000-01-01 and visit 3 on 2000-01-02.
    for (int visit = 0; written < rows; ++visit) {
        const auto& [station, letter] = stations[visit % stations.size()];
        const QString date = QDate(2000, 1, 1).addDays(visit / stations.size()).toString(Qt::ISODate);
        // Two layers per visit, 0-10 m at 15 degrees and 10-20 m at 12 degrees. Each inner pass
        // writes one row per taxon, and every loop stops at `rows`.
        for (int layer = 0; layer < 2 && written < rows; ++layer) {
            for (qsizetype t = 0; t < taxa.size() && written < rows; ++t, ++written) {
                sheet += QStringLiteral("%1,%2,%3,%4,%5,%6,12.5,8.1,\"%7\",%8,%9\n")
                             .arg(station)
                             .arg(letter, date)
                             .arg(layer * 10)
                             .arg(layer * 10 + 10)
                             .arg(15 - layer * 3)
                             .arg(taxa[t])
                             .arg(100 + written % 997)
                             .arg((written % 89) / 10.0)
                             .toUtf8();
            }
        }
    }
    return sheet;
}

} // namespace

ExchangeRate measureDwcaExport(const QString& database, const QString& workDir)
{
    fb::ConnectionParams params;
    params.database = database;
    fb::Attachment db = fb::Attachment::attach(params);
    const BenchClock clock;
    const exchange::DwcaSummary summary =
        exchange::DwcaExporter(db, {}).write(workDir + QStringLiteral("/bench.zip"));
    const ExchangeRate rate{summary.rows(), clock.wallMs() / 1e3, clock.cpuElapsedMs() / 1e3};
    db.detach();
    return rate;
}

ExchangeRate measureFieldSheetImport(int rows, const QString& workDir)
{
    fb::ConnectionParams params;
    params.database = workDir + QStringLiteral("/import.fdb");
    // A database left by an earlier run is removed, so create starts from nothing.
    QFile::remove(params.database);
    dbtool::DatabaseBuilder::create(params.database);
    const QString sheetPath = workDir + QStringLiteral("/sheet.csv");
    QFile sheet(sheetPath);
    if (!sheet.open(QIODevice::WriteOnly) || sheet.write(fieldSheet(params, rows)) < 0)
        throw std::runtime_error("Can't write the field sheet");
    sheet.close();

    // The importer's page buffers apply only to this attachment, after the sheet was made.
    params.pageBuffers = exchange::PlanktonImporter::pageBuffers;
    fb::Attachment db = fb::Attachment::attach(params);
    const BenchClock clock;
    const QList<exchange::FieldSheet::Row> sheetRows =
        exchange::FieldSheet::read(sheetPath, exchange::FieldSheet::Encoding::Utf8);
    const exchange::ImportResult result = exchange::PlanktonImporter(db).run(sheetRows, false);
    const double seconds = clock.wallMs() / 1e3;
    const double cpuUsed = clock.cpuElapsedMs() / 1e3;
    db.detach();
    // Every row of the sheet must be stored; otherwise the run fails instead of reporting a rate.
    if (result.stored != rows)
        throw std::runtime_error(
            QStringLiteral("The import stored %1 of %2 rows").arg(result.stored).arg(rows).toStdString());
    return {result.stored, seconds, cpuUsed};
}
