/*
 * Parses the data exchange commands and runs them. dispatch reads the first word, and for export
 * and import the second word as well, then hands the remaining arguments to a function or command
 * class. That function builds its own CommandLine, parses options and positionals, and does its
 * work inside CommandLine::guarded, which gives back an exit status. The commands attach to the
 * database themselves; exit then flushes the output and ends the process without the client
 * library's shutdown.
 */
#include "ExchangeCommands.h"

#include "CommandLine.h"
#include "DatabaseBackup.h"
#include "DwcaExporter.h"
#include "MatrixCommand.h"
#include "PlanktonImportCommand.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <fb/Error.h>

namespace exchange {

namespace {

int exportDwca(const QStringList& arguments)
{
    CommandLine cl(
        QStringLiteral("export dwca"),
        QStringLiteral("Writes a Darwin Core Archive for OBIS and GBIF: an Event core with Occurrence "
                       "and ExtendedMeasurementOrFact extensions."),
        {QStringLiteral("DB"), QStringLiteral("OUT.zip")});
    // With neither flag both halves are exported; naming one or both limits the export to the
    // halves named.
    const QCommandLineOption plankton(QStringLiteral("plankton"), QStringLiteral("Export the zooplankton."));
    const QCommandLineOption benthos(QStringLiteral("benthos"), QStringLiteral("Export the zoobenthos."));
    cl.parser().addOptions({plankton, benthos});
    cl.addDateWindow();
    // When parse yields a status, the command returns it at once and never touches the database.
    if (const auto status = cl.parse(arguments))
        return *status;
    DwcaOptions options;
    const bool onlySome = cl.parser().isSet(plankton) || cl.parser().isSet(benthos);
    // For example, --benthos alone gives plankton false and benthos true, and no flag gives both
    // true.
    options.plankton = !onlySome || cl.parser().isSet(plankton);
    options.benthos = !onlySome || cl.parser().isSet(benthos);
    options.from = cl.from();
    options.till = cl.till();
    return cl.guarded([&] {
        fb::Attachment db = fb::Attachment::attach(cl.database(0));
        const DwcaSummary summary = DwcaExporter(db, options).write(cl.positional(1));
        // The attachment is detached as soon as the archive is written, before the summary is
        // printed.
        db.detach();
        cl.out() << QStringLiteral("Wrote %1: %2 events, %3 occurrences, %4 measurements.\n")
                        .arg(cl.positional(1))
                        .arg(summary.events)
                        .arg(summary.occurrences)
                        .arg(summary.measurements);
        // Stations without coordinates raise a warning on the error stream but leave the exit
        // status at success.
        if (summary.eventsWithoutPosition > 0)
            cl.err() << QStringLiteral("velmar-db: warning: %1 visits or samples are of stations without "
                                       "coordinates; they have no position in the archive.\n")
                            .arg(summary.eventsWithoutPosition);
        return ExchangeCommands::exitSuccess;
    });
}

int backup(const QStringList& arguments)
{
    CommandLine cl(
        QStringLiteral("backup"),
        QStringLiteral("Backs the database up with the engine's own backup; safe while the program "
                       "works on it. An existing OUT.fbk is replaced only by a complete backup."),
        {QStringLiteral("DB"), QStringLiteral("OUT.fbk")});
    if (const auto status = cl.parse(arguments))
        return *status;
    return cl.guarded([&] {
        // The byte count that DatabaseBackup::backup returns is printed in the report.
        const qint64 size = DatabaseBackup::backup(cl.database(0), cl.positional(1));
        cl.out() << QStringLiteral("Wrote %1 (%2 bytes).\n").arg(cl.positional(1)).arg(size);
        return ExchangeCommands::exitSuccess;
    });
}

int restore(const QStringList& arguments)
{
    CommandLine cl(QStringLiteral("restore"),
                   QStringLiteral("Makes a new database from a backup; never replaces an existing database."),
                   {QStringLiteral("IN.fbk"), QStringLiteral("NEWDB")});
    if (const auto status = cl.parse(arguments))
        return *status;
    return cl.guarded([&] {
        DatabaseBackup::restore(cl.positional(0), cl.database(1));
        cl.out() << QStringLiteral("Restored %1 into %2.\n").arg(cl.positional(0), cl.positional(1));
        return ExchangeCommands::exitSuccess;
    });
}

} // namespace

bool ExchangeCommands::handles(const QString& command)
{
    // Only these four first words are claimed, matching the branches in dispatch.
    static const QStringList commands{QStringLiteral("export"), QStringLiteral("import"),
                                      QStringLiteral("backup"), QStringLiteral("restore")};
    return commands.contains(command);
}

int ExchangeCommands::run(const QStringList& arguments)
{
    return dispatch(arguments);
}

void ExchangeCommands::exit(int status)
{
    // Qt's text streams are flushed first so that their text reaches the C streams;
    // fflush(nullptr) then empties those, because _Exit runs no exit handlers and need not flush
    // open streams.
    CommandLine::out().flush();
    CommandLine::err().flush();
    // The engine's service thread may still be on its way out after the service has answered
    // for the last time, and the engine's shutdown (the client library's exit handler) frees
    // what that thread still uses. Everything is written and detached by now, so the process
    // ends without that shutdown.
    std::fflush(nullptr);
    std::_Exit(status);
}

int ExchangeCommands::dispatch(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    // backup and restore take their arguments straight after the command word.
    if (command == QLatin1String("backup"))
        return backup(arguments);
    if (command == QLatin1String("restore"))
        return restore(arguments);
    // "export" and "import" name what they move in a second word.
    const QString what = arguments.value(1);
    // The two words join into one first argument, such as "export dwca", which is the name
    // exportDwca gives its CommandLine; the remaining arguments follow it.
    const QStringList rest = QStringList{command + u' ' + what} + arguments.mid(2);
    if (command == QLatin1String("export") && what == QLatin1String("dwca"))
        return exportDwca(rest);
    if (command == QLatin1String("export") && what == QLatin1String("matrix"))
        return MatrixCommand::run(rest);
    if (command == QLatin1String("import") && what == QLatin1String("plankton"))
        return PlanktonImportCommand::run(rest);
    // If the second word is missing, it arrives here as an empty name and is quoted as ''.
    return CommandLine::usageError(
        command == QLatin1String("export")
            ? QStringLiteral("'export' takes 'dwca' or 'matrix', not '%1'.").arg(what)
            : QStringLiteral("'import' takes 'plankton', not '%1'.").arg(what));
}

} // namespace exchange
