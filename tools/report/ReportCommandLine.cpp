/*
 * Turns velmar-report's arguments into a ReportRequest, or into an exit status when the run must
 * end before any report is built. parse fills a QCommandLineParser and then checks, in order, the
 * report name, the season, the two station numbers, the taxon and the output file. The first check
 * that fails throws UsageError, which parse catches and turns into one stderr line and ExitUsage.
 * usage and the season messages take their season names and station range from
 * TDialogReportParams, so they list what the dialog offers. m_request is complete only when parse
 * returns nullopt.
 */
#include "ReportCommandLine.h"

#include "ToolMessages.h"

#include <DialogReportParams.h>
#include <QCommandLineParser>
#include <QTextStream>
#include <stdexcept>

namespace {

// A wrong command line, told in one line.
class UsageError : public std::runtime_error
{
public:
    // Keeps the message as a QString too, so the catch in parse writes it as given rather than
    // going back through the std::string of what().
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

const QString ByStations = QStringLiteral("by-stations");
const QString ByTaxa = QStringLiteral("by-taxa");

// Reads a required whole-number option and checks it against minimum..maximum, both ends included.
// The value is trimmed first: with the range 0 to 114, ' 7 ' gives 7, while '115' or '3x' throws.
// Every failure is a UsageError that names the option.
int wholeNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int minimum, int maximum,
                const QString& what)
{
    // The options passed here have a single long name, so constLast gives '--from' or '--to'.
    const QString name = QStringLiteral("--") + option.names().constLast();
    if (!parser.isSet(option))
        throw UsageError(QStringLiteral("%1 is missing: %2").arg(name, what));
    const QString text = parser.value(option).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw UsageError(QStringLiteral("%1 takes %2 from %3 to %4, not '%5'")
                             .arg(name, what)
                             .arg(minimum)
                             .arg(maximum)
                             .arg(parser.value(option)));
    return value;
}

// Numbers each season from 1, in SeasonMonths' order, with the dialog's text for it, and joins
// them with ', '. usage and both season errors use this list.
QString seasonList()
{
    QStringList seasons;
    for (int i = 0; i < int(SeasonMonths.size()); ++i)
        seasons << QStringLiteral("%1 \"%2\"").arg(i + 1).arg(TDialogReportParams::seasonText(i));
    return seasons.join(QStringLiteral(", "));
}

} // namespace

QString ReportCommandLine::usage()
{
    return QStringLiteral(
               "Usage: velmar-report by-stations --season 1|2|3 --from N --to N -o FILE.pdf\n"
               "       velmar-report by-taxa --taxon ID|NAME --season 1|2|3 --from N --to N -o FILE.pdf\n"
               "\n"
               "Builds the zooplankton report by stations or by taxa, as the program previews it, straight\n"
               "into a PDF file, with no window. The database is the program's: DATA_Velmar.fdb in the\n"
               "working directory, or the file or server connection string that VELMAR_DATABASE names; a\n"
               "running program may have it open.\n"
               "\n"
               "  --season S     the season's months, in every year: %1\n"
               "  --from N       the first station number, %2 to %3\n"
               "  --to N         the last station number, %2 to %3, not below --from\n"
               "  --taxon T      by-taxa: the taxon's ID or name, one of the top-level taxa that the\n"
               "                 program's dialog lists (ID below 1000)\n"
               "  -o, --output FILE\n"
               "                 the PDF file; an existing file is replaced only by a complete new one\n"
               "  -h, --help     this text\n"
               "\n"
               "Progress goes to standard error. Exit status: 0 when the file is written, 1 on a failure\n"
               "(an unknown taxon, a database that can't be read, a file that can't be written, a run\n"
               "stopped by SIGTERM, SIGINT or SIGHUP), 2 for a wrong command line. A run that fails leaves\n"
               "no file behind.\n")
        .arg(seasonList())
        .arg(TDialogReportParams::StationMinimum)
        .arg(TDialogReportParams::StationMaximum);
}

// Only UsageError is caught below; any other exception leaves parse.
std::optional<int> ReportCommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption season(QStringLiteral("season"), {}, QStringLiteral("S"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("N"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("N"));
    const QCommandLineOption taxon(QStringLiteral("taxon"), {}, QStringLiteral("T"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, {},
                                    QStringLiteral("FILE"));
    parser.addOptions({help, season, from, to, taxon, output});
    try {
        // parse is used rather than process, so an unknown option becomes a UsageError here and Qt
        // neither prints its own message nor exits.
        if (!parser.parse(arguments))
            throw UsageError(parser.errorText());
        // Help comes before every other check: 'by-taxa --help' prints the usage and returns 0
        // even though the required options are missing.
        if (parser.isSet(help)) {
            QTextStream(stdout) << usage();
            return 0;
        }
        // QCommandLineParser treats the first argument as the program's name, so the report name
        // is the first positional argument, and it must be the only one.
        const QStringList positional = parser.positionalArguments();
        if (positional.isEmpty())
            throw UsageError(QStringLiteral("which report? by-stations or by-taxa"));
        if (positional.first() != ByStations && positional.first() != ByTaxa)
            throw UsageError(
                QStringLiteral("unknown report '%1': by-stations or by-taxa").arg(positional.first()));
        if (positional.size() > 1)
            throw UsageError(QStringLiteral("unexpected argument '%1'").arg(positional.at(1)));
        m_request.kind =
            positional.first() == ByTaxa ? ReportRequest::Kind::ByTaxa : ReportRequest::Kind::ByStations;

        if (!parser.isSet(season))
            throw UsageError(QStringLiteral("--season is missing: %1").arg(seasonList()));
        bool ok = false;
        // Seasons are counted from 1 on the command line and from 0 in the request: '--season 2'
        // is stored as 1, the dialog's second item.
        const int seasonNumber = parser.value(season).trimmed().toInt(&ok);
        if (!ok || seasonNumber < 1 || seasonNumber > int(SeasonMonths.size()))
            throw UsageError(
                QStringLiteral("unknown season '%1': %2").arg(parser.value(season), seasonList()));
        m_request.season = seasonNumber - 1;

        const QString station = QStringLiteral("a station number");
        m_request.stationFrom = wholeNumber(parser, from, TDialogReportParams::StationMinimum,
                                            TDialogReportParams::StationMaximum, station);
        m_request.stationTo = wholeNumber(parser, to, TDialogReportParams::StationMinimum,
                                          TDialogReportParams::StationMaximum, station);
        // Equal bounds are allowed, so '--from 5 --to 5' asks for one station.
        if (m_request.stationTo < m_request.stationFrom)
            throw UsageError(QStringLiteral("--to %1 is below --from %2")
                                 .arg(m_request.stationTo)
                                 .arg(m_request.stationFrom));

        // --taxon is required for by-taxa and refused for by-stations. Its text is only trimmed
        // here and is not yet checked against any list of taxa.
        if (m_request.kind == ReportRequest::Kind::ByTaxa) {
            m_request.taxon = parser.value(taxon).trimmed();
            if (m_request.taxon.isEmpty())
                throw UsageError(QStringLiteral("--taxon is missing: the taxon's ID or name"));
        } else if (parser.isSet(taxon)) {
            throw UsageError(QStringLiteral("--taxon belongs to by-taxa"));
        }

        // Only the presence of an output path is checked here, not whether the file can be
        // written.
        m_request.output = parser.value(output);
        if (m_request.output.isEmpty())
            throw UsageError(QStringLiteral("-o FILE.pdf is missing: where to write the report"));
    } catch (const UsageError& error) {
        // The message is followed by a pointer to --help, and the run ends with status 2.
        ToolMessages::line(error.text + QStringLiteral(" (velmar-report --help tells more)"));
        return ExitUsage;
    }
    // nullopt tells the caller that the request is complete and the report can be run.
    return std::nullopt;
}
