/*
 * Implements the import plankton command: it reads the field sheet, hands its rows to
 * PlanktonImporter over one attachment and reports the result. Rejected rows are written, with
 * their line and reason, to a rejects file beside the sheet. When there are none, a rejects file
 * from an earlier run is removed. The exit status is exitRejected whenever any row was rejected,
 * dry run or not.
 */
#include "PlanktonImportCommand.h"

#include "CommandLine.h"
#include "CsvWriter.h"
#include "ExchangeCommands.h"
#include "PlanktonImporter.h"

#include <QFile>
#include <fb/Attachment.h>

namespace exchange {

namespace {

// The header is line and reason followed by the sheet's columns in Column order. Each row repeats
// the rejected row's values after its line number and reason.
void writeRejects(const QString& path, const QList<ImportReject>& rejects)
{
    CsvWriter csv(path);
    csv.writeRow(QStringList{QStringLiteral("line"), QStringLiteral("reason")} + FieldSheet::columnNames());
    for (const ImportReject& reject : rejects)
        csv.writeRow(QStringList{QString::number(reject.row.line), reject.reason} + reject.row.values);
    csv.commit();
}

} // namespace

// Drops a .csv extension in any case, so "june.CSV" gives "june.rejects.csv"; any other name keeps
// its extension, so "june.txt" gives "june.txt.rejects.csv".
QString PlanktonImportCommand::rejectsFile(const QString& sheet)
{
    QString base = sheet;
    if (base.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".rejects.csv");
}

int PlanktonImportCommand::run(const QStringList& arguments)
{
    CommandLine cl(
        QStringLiteral("import plankton"),
        QStringLiteral("Stores the zooplankton counts of a field sheet: a CSV file with a header line "
                       "and one row per count, in the columns %1. Every row is checked before anything "
                       "is stored; rows with problems go to FILE.rejects.csv. Counts stored already are "
                       "not stored again. Exit status: 0 all rows stored, 3 some rejected, 1 failure "
                       "(nothing stored).")
            .arg(FieldSheet::columnNames().join(u',')),
        {QStringLiteral("DB"), QStringLiteral("FILE.csv")});
    const QCommandLineOption encoding(QStringLiteral("encoding"),
                                      QStringLiteral("The sheet's text: utf-8 (default) or cp1251."),
                                      QStringLiteral("ENCODING"), QStringLiteral("utf-8"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Check the sheet, store nothing."));
    cl.parser().addOptions({encoding, dryRun});
    if (const auto status = cl.parse(arguments))
        return *status;
    // Lower-cased first, so "CP1251" and "UTF-8" are accepted too; windows-1251 and utf8 are
    // aliases.
    const QString encodingName = cl.parser().value(encoding).toLower();
    FieldSheet::Encoding sheetEncoding = FieldSheet::Encoding::Utf8;
    if (encodingName == QLatin1String("cp1251") || encodingName == QLatin1String("windows-1251"))
        sheetEncoding = FieldSheet::Encoding::Cp1251;
    else if (encodingName != QLatin1String("utf-8") && encodingName != QLatin1String("utf8"))
        return CommandLine::usageError(QStringLiteral("--encoding takes utf-8 or cp1251."));
    const bool dry = cl.parser().isSet(dryRun);
    const QString sheet = cl.positional(1);

    return cl.guarded([&] {
        // The sheet is read before the database is attached, so an unreadable sheet throws before
        // any connection is made.
        const QList<FieldSheet::Row> rows = FieldSheet::read(sheet, sheetEncoding);
        fb::ConnectionParams params = cl.database(0);
        // The importer's own page buffer count replaces the one given with the database.
        params.pageBuffers = PlanktonImporter::pageBuffers;
        fb::Attachment db = fb::Attachment::attach(params);
        const ImportResult result = PlanktonImporter(db).run(rows, dry);
        db.detach();
        const QString rejects = rejectsFile(sheet);
        // The rejects file is written or removed on a dry run too.
        if (!result.rejects.isEmpty())
            writeRejects(rejects, result.rejects);
        else if (QFile::exists(rejects))
            QFile::remove(rejects); // from an earlier run; it would tell of problems that are gone
        cl.out() << QStringLiteral(
                        "%1 rows read: %2 counts %3 (%4 visits and %5 samples new), %6 stored already, "
                        "%7 rejected.\n")
                        .arg(result.rows)
                        .arg(result.stored)
                        .arg(dry ? QStringLiteral("to store") : QStringLiteral("stored"))
                        .arg(result.visitsCreated)
                        .arg(result.samplesCreated)
                        .arg(result.alreadyStored)
                        .arg(result.rejects.size());
        // Rejections decide the exit status before the dry-run note, which is then not printed.
        if (!result.rejects.isEmpty()) {
            cl.out() << QStringLiteral("Rejected rows, with their reasons: %1\n").arg(rejects);
            return ExchangeCommands::exitRejected;
        }
        if (dry)
            cl.out() << QStringLiteral("Dry run: nothing was stored.\n");
        return ExchangeCommands::exitSuccess;
    });
}

} // namespace exchange
