// velmar-bench-report-tool DATABASE [--repeats N]
// velmar-report by-stations over every station number, each season, as a whole process: pages
// per second of wall time and of CPU time, against the report's statements alone, and the
// machine's load while measuring.
#include "ReportToolBench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <db/Error.h>

namespace {

// Returns the first three fields of /proc/loadavg, the 1, 5 and 15 minute load averages, or
// "unknown" where that file can't be opened.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // section keeps fields 0 to 2, e.g. "0.52 0.48 0.40 1/612 4242" becomes "0.52 0.48 0.40"; the
    // trailing newline goes with the dropped fields.
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times velmar-report by-stations as a whole process."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("made by velmar-db create --demo --scale N"));
    const QCommandLineOption repeatsOption(QStringLiteral("repeats"),
                                           QStringLiteral("Timed runs per season."), QStringLiteral("N"),
                                           QStringLiteral("3"));
    // The tool defaults to the path that the VELMAR_REPORT_TOOL macro gives at build time.
    const QCommandLineOption toolOption(QStringLiteral("tool"), QStringLiteral("The velmar-report to run."),
                                        QStringLiteral("FILE"), QStringLiteral(VELMAR_REPORT_TOOL));
    parser.addOptions({repeatsOption, toolOption});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QTextStream out(stdout);
    try {
        // The load is read before and after measuring, so other work on the machine during the run
        // shows beside the times it can slow.
        const QString before = loadAverage();
        const auto seasons = measureReportTool(
            parser.value(toolOption), QFileInfo(parser.positionalArguments().first()).absoluteFilePath(),
            std::max(1, parser.value(repeatsOption).toInt()));
        const QString after = loadAverage();
        // Milliseconds printed as seconds with two decimals: 2345 prints "2.35 s".
        auto s = [](double ms) { return QString::number(ms / 1000, 'f', 2) + QStringLiteral(" s"); };
        int pages = 0;
        double wall = 0, cpu = 0, walk = 0, walkCpu = 0;
        out << "(e) velmar-report by-stations, stations 0 to 114, one season a process (median of runs)\n";
        for (const ReportToolSeason& season : seasons) {
            out << "    --season " << season.season << " (months " << season.month1 << "-" << season.month2
                << "): " << season.pages << " pages in " << s(season.wallMs) << ", CPU " << s(season.cpuMs)
                << "; statements alone " << s(season.walkMs) << ", CPU " << s(season.walkCpuMs) << "\n";
            pages += season.pages;
            wall += season.wallMs;
            cpu += season.cpuMs;
            walk += season.walkMs;
            walkCpu += season.walkCpuMs;
        }
        // 900 pages in 3000 ms print 300 pages per second; the ratio divides the tools' wall time
        // by the statements' wall time.
        out << "    all three seasons: " << pages << " pages in " << s(wall) << ": "
            << QString::number(pages / (wall / 1000), 'f', 0)
            << " pages per second (target >= 200); ratio to "
            << "the statements alone " << QString::number(wall / walk, 'f', 2) << "\n";
        // The tool's CPU time includes its engine's, so this rate counts all the work the report
        // costs.
        out << "    in CPU time: " << QString::number(pages / (cpu / 1000), 'f', 0)
            << " pages per CPU-second; ratio " << QString::number(cpu / walkCpu, 'f', 2) << "\n";
        // Loads near the processor count mean every processor was busy and the wall times may be
        // inflated.
        out << "    load average before " << before << ", after " << after << " ("
            << QThread::idealThreadCount() << " processors)\n";
    } catch (const std::exception& e) {
        // Any std::exception, a failed tool run included, ends here with the program's name and
        // exit status 1.
        QTextStream(stderr) << "velmar-bench-report-tool: " << db::errorText(e) << "\n";
        return 1;
    }
    return 0;
}
