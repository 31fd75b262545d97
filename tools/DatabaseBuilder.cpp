/*
 * Creates a new database file and runs the schema script. It then inserts reference data,
 * optionally demo data, and recomputes selectivity for each user index. Any failure drops the new
 * database, or at worst deletes its file, and rethrows.
 */
#include "DatabaseBuilder.h"

#include "DemoGenerator.h"
#include "ReferenceData.h"
#include "SchemaScript.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <fb/Attachment.h>
#include <fb/Error.h>
#include <fb/Script.h>
#include <fb/Statement.h>
#include <fb/TerminationSignals.h>
#include <fb/Transaction.h>

namespace dbtool {

void DatabaseBuilder::initialize(fb::Attachment& db)
{
    // The script calls throwIfRequested between statements, so a termination signal stops it part
    // way.
    fb::Script(schemaScript()).run(db, &fb::TerminationSignals::throwIfRequested);
    fb::Transaction transaction(db);
    ReferenceData::insert(db, transaction);
    transaction.commit();
}

void DatabaseBuilder::updateIndexStatistics(fb::Attachment& db)
{
    QStringList indexes;
    {
        // Index names are collected and their read-only transaction is committed before any SET
        // STATISTICS runs. The flag filter leaves out system indexes.
        fb::Transaction transaction(db, fb::TransactionOptions().setReadOnly(true));
        fb::Statement select(db, transaction,
                             QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        fb::ResultSet rows = select.openCursor(transaction);
        while (rows.fetchNext())
            indexes << rows.value(0).toString();
        transaction.commit();
    }
    for (const QString& index : indexes) {
        fb::TerminationSignals::throwIfRequested();
        db.executeImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(index));
    }
}

void DatabaseBuilder::create(const QString& file, const BuildOptions& options)
{
    // Both checks run before anything is created, so a refused call leaves no file.
    if (QFileInfo::exists(file))
        throw fb::Error(QStringLiteral("%1 already exists; velmar-db never overwrites a file.").arg(file));
    if (options.demo)
        DemoGenerator::checkScale(options.scale);

    fb::ConnectionParams params;
    params.database = file;
    params.user = options.user;
    params.password = options.password;
    fb::Attachment db = fb::Attachment::create(params);
    try {
        // A termination signal of a process that holds them back (velmar-db) stops the work
        // between steps, as a failure does.
        initialize(db);
        fb::TerminationSignals::throwIfRequested();
        if (options.demo)
            DemoGenerator(db, options.scale).run();
        updateIndexStatistics(db);
        // Detaches only on success; the catch block handles every other path.
        db.detach();
    } catch (...) {
        // Leave nothing half-made behind.
        try {
            // If the drop itself fails, the code detaches and removes the file directly. Either
            // way, the first exception is rethrown.
            db.dropDatabase();
        } catch (const std::exception&) {
            db.detach();
            QFile::remove(file);
        }
        throw;
    }
}

} // namespace dbtool
