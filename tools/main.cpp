// velmar-db: makes new Velmar database files.

#include "DatabaseBuilder.h"
#include "DemoGenerator.h"
#include "ExchangeCommands.h"
#include "Login.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>
#include <fb/Attachment.h>
#include <fb/Error.h>
#include <fb/Statement.h>
#include <fb/TerminationSignals.h>
#include <fb/Transaction.h>

namespace {

// Usage errors exit with 2 and other failures with 1, so a wrong call can be told apart from a
// failed build.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

QTextStream& err()
{
    // Static, so every message shares one buffer on stderr; usageError flushes it itself, and the
    // other paths flush through Qt::endl.
    static QTextStream stream(stderr);
    return stream;
}

int usageError(const QString& message)
{
    err() << "velmar-db: " << message << "\nTry 'velmar-db --help' for usage.\n";
    err().flush();
    return exitUsage;
}

void printRowCounts(const QString& file, const dbtool::BuildOptions& options)
{
    // The fixed list of tables whose rows are counted after a create, printed in this order.
    static const char* const tables[] = {"SEASONS",   "STATIONS_P", "SAMPLES_PL", "PLANKTON", "DETAILS_PL",
                                         "TAXONS_P",  "YEARS",      "SAMPLES_BE", "BENTHOS",  "TAXONS_B",
                                         "SEDIMENTS", "SAMPLERS",   "COORDINATES"};
    fb::ConnectionParams params;
    params.database = file;
    params.user = options.user;
    params.password = options.password;
    // A new connection to the file just made, with the same credentials the build used.
    fb::Attachment db = fb::Attachment::attach(params);
    // Read-only, since the counts change nothing; the commit at the end only closes the
    // transaction.
    fb::Transaction transaction(db, fb::TransactionOptions().setReadOnly(true));
    QTextStream out(stdout);
    for (const char* table : tables) {
        fb::Statement count(db, transaction,
                            QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        const auto row = count.execute(transaction);
        // Names are left-aligned in 12 characters (a negative width) and counts right-aligned in
        // 8; a query that returns no row prints 0.
        out << QStringLiteral("  %1 %2\n")
                   .arg(QLatin1String(table), -12)
                   .arg(row ? row->at(0).toLongLong() : 0, 8);
    }
    transaction.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // Before anything can start a thread. A signal then stops a create, an export or an import
    // between two rows or statements, and what was half made is removed or rolled back as on any
    // failure. A backup or a restore runs to its end: the engine's service thread can't be left
    // running under a process that ends.
    fb::TerminationSignals::block();
    // QCoreApplication has to exist before arguments() can be read.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmar-db"));
    const QStringList arguments = QCoreApplication::arguments();
    // A first argument that ExchangeCommands handles is passed on, with the program name dropped
    // by mid(1), before this parser, which knows only create and its options, could reject it.
    if (arguments.size() > 1 && exchange::ExchangeCommands::handles(arguments.at(1)))
        exchange::ExchangeCommands::exit(exchange::ExchangeCommands::run(arguments.mid(1)));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a new Velmar database file: the schema, the reference lists (taxa, sediments,\n"
                       "samplers, station coordinates) and, if asked, a demo collection.\n"
                       "Other commands: export dwca, export matrix, import plankton, backup, restore;\n"
                       "'velmar-db COMMAND --help' tells more."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("create"),
                                 QStringLiteral("The command: create a new database."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The database file to create; an existing file is never "
                                                "overwritten."));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Add the demo collection: zooplankton seasons and zoobenthos years %1 to %2.")
            .arg(dbtool::DemoGenerator::firstYear)
            .arg(dbtool::DemoGenerator::lastYear));
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Make the demo collection N times larger (1 to %1), for benchmarks; implies --demo.")
            .arg(dbtool::DemoGenerator::maxScale),
        QStringLiteral("N"));
    const QCommandLineOption userOption(
        QStringLiteral("user"), QStringLiteral("Database user name (default: ISC_USER, else SYSDBA)."),
        QStringLiteral("NAME"));
    const QCommandLineOption passwordOption(
        QStringLiteral("password"),
        QStringLiteral("Database password, for a server connection (default: ISC_PASSWORD, else the "
                       "program's own)."),
        QStringLiteral("PASSWORD"));
    parser.addOptions({demoOption, scaleOption, userOption, passwordOption});

    // parse() rather than process(), which would exit by itself, so that a bad option goes through
    // usageError with exit code 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(QStringLiteral("no command given."));
    if (args.first() != QLatin1String("create"))
        return usageError(QStringLiteral("unknown command '%1'.").arg(args.first()));
    if (args.size() != 2)
        return usageError(QStringLiteral("'create' takes exactly one FILE."));

    dbtool::BuildOptions options;
    // --scale alone also turns on the demo: --scale 3 gives the demo at scale 3.
    options.demo = parser.isSet(demoOption) || parser.isSet(scaleOption);
    if (parser.isSet(scaleOption)) {
        bool ok = false;
        // toInt fails on text such as "3x" and leaves ok false; a number outside 1 to maxScale is
        // rejected as well, so --scale 0 exits with 2.
        options.scale = parser.value(scaleOption).toInt(&ok);
        if (!ok || options.scale < 1 || options.scale > dbtool::DemoGenerator::maxScale)
            return usageError(QStringLiteral("--scale takes a whole number from 1 to %1, not '%2'.")
                                  .arg(dbtool::DemoGenerator::maxScale)
                                  .arg(parser.value(scaleOption)));
    }
    fb::ConnectionParams login;
    // An option that wasn't given is passed as nullopt rather than as an empty string.
    dbtool::applyLogin(
        login, parser.isSet(userOption) ? std::optional(parser.value(userOption)) : std::nullopt,
        parser.isSet(passwordOption) ? std::optional(parser.value(passwordOption)) : std::nullopt);
    // The login is copied into the build options, which both the build and printRowCounts use.
    options.user = login.user;
    options.password = login.password;
    const QString file = args.at(1);

    try {
        QElapsedTimer timer;
        // The time covers the create only, not the row count that follows.
        timer.start();
        dbtool::DatabaseBuilder::create(file, options);
        QTextStream(stdout) << "Created " << file << " in "
                            << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s. Rows:\n";
        // Still inside the try: a failure while counting exits with 1 even though the file was
        // made.
        printRowCounts(file, options);
    } catch (const fb::Error& e) {
        err() << "velmar-db: " << e.message() << Qt::endl;
        return exitFailure;
    } catch (const std::exception& e) {
        err() << "velmar-db: " << QString::fromLocal8Bit(e.what()) << Qt::endl;
        return exitFailure;
    }
    return 0;
}
