// velmar-bench-exchange DATABASE [--rows N]
// Prints the rows per second of the Darwin Core Archive export of DATABASE and of the import of
// a field sheet of N counts (100,000 by default) into a new database.
#include "ExchangeBench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <exception>
#include <fb/Error.h>

int main(int argc, char** argv)
{
    // Only a core application here: nothing in the measurements needs a display.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures velmar-db's export and import."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("made by velmar-db create --demo --scale N"));
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Rows of the field sheet."),
                                        QStringLiteral("N"), QStringLiteral("100000"));
    parser.addOption(rowsOption);
    parser.process(app);
    // Exactly one database is needed; otherwise help is printed and the program exits with status
    // 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    QTextStream out(stdout);
    try {
        // Both measurements write into this directory, which is removed when it goes out of scope.
        QTemporaryDir work;
        const ExchangeRate dwca = measureDwcaExport(
            QFileInfo(parser.positionalArguments().first()).absoluteFilePath(), work.path());
        // Default 100,000 rows; a value that isn't a number gives 0 rows through toInt.
        const ExchangeRate import = measureFieldSheetImport(parser.value(rowsOption).toInt(), work.path());
        // Label padded to 58 columns, rate to 16, then the rate over the floor: 60,000 rows/s
        // against 50,000 prints "1.2 x the floor".
        const auto line = [&out](const QString& what, const ExchangeRate& rate, int floor) {
            out << what.leftJustified(58)
                << (QString::number(rate.rowsPerSecond(), 'f', 0) + QStringLiteral(" rows/s"))
                       .leftJustified(16)
                << ">= " << floor << " rows/s (" << rate.rows << " rows in "
                << QString::number(rate.seconds, 'f', 2) << " s, "
                << QString::number(rate.rowsPerSecond() / floor, 'f', 1) << " x the floor; "
                << QString::number(rate.rowsPerCpuSecond(), 'f', 0) << " rows per processor second)\n";
        };
        // The floors are printed for comparison only; the exit status doesn't depend on them.
        line(QStringLiteral("export dwca: events, occurrences, measurements"), dwca, 50000);
        line(QStringLiteral("import plankton: a field sheet into a new database"), import, 20000);
    } catch (const fb::Error& e) {
        QTextStream(stderr) << "velmar-bench-exchange: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "velmar-bench-exchange: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
