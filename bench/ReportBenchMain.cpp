// velmar-bench-report DATABASE [--repeats N]
// The report by stations over every station number and each season: pages per second of
// building and exporting to PDF, and the ratio to the report's statements run alone.
#include "ReportBench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <db/Error.h>
#include <db/Separators.h>

int main(int argc, char** argv)
{
    // Fonts need a window system; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::useProgramSeparators();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the report by stations, built and exported to PDF."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("made by velmar-db create --demo --scale N"));
    const QCommandLineOption repeatsOption(QStringLiteral("repeats"),
                                           QStringLiteral("Timed runs per season."), QStringLiteral("N"),
                                           QStringLiteral("3"));
    parser.addOption(repeatsOption);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QTextStream out(stdout);
    try {
        // std::max makes a zero, negative or non-numeric --repeats give one timed run per season.
        const auto seasons =
            measureReportByStations(QFileInfo(parser.positionalArguments().first()).absoluteFilePath(),
                                    std::max(1, parser.value(repeatsOption).toInt()));
        auto ms = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral(" ms"); };
        int pages = 0;
        double walk = 0, report = 0, walkCpu = 0, reportCpu = 0;
        out << "(c) report by stations, stations 0 to 114, built and exported to PDF (median of runs)\n";
        for (const ReportSeasonTimes& s : seasons) {
            // A season's report time is its build plus its export; the walk time is summed apart
            // and compared with it below.
            const double total = s.buildMs + s.exportMs;
            out << "    months " << s.month1 << "-" << s.month2 << ": " << s.pages << " pages; build "
                << ms(s.buildMs) << ", PDF " << ms(s.exportMs) << "; statements alone " << ms(s.walkMs)
                << " (" << s.statements << " selections)\n";
            pages += s.pages;
            walk += s.walkMs;
            report += total;
            walkCpu += s.walkCpuMs;
            reportCpu += s.reportCpuMs;
        }
        // Pages per second is pages over seconds of report time: 600 pages in 2500 ms print 240.
        out << "    all three seasons: " << pages << " pages in " << ms(report) << ": "
            << QString::number(pages / (report / 1000), 'f', 0) << " pages per second (target >= 200)\n";
        // Report time over statement time: 2500 ms against 1000 ms prints 2.50.
        out << "    ratio to the statements alone: " << QString::number(report / walk, 'f', 2)
            << " (target <= 2)\n";
        // Building must at least run the same statements, so pages over the statements' own CPU
        // time is the highest rate any report on them could reach: 600 pages on 1500 ms of
        // statement CPU give at most 400.
        out << "    in CPU time: " << QString::number(pages / (reportCpu / 1000), 'f', 0)
            << " pages per second; ratio " << QString::number(reportCpu / walkCpu, 'f', 2)
            << "; the statements alone " << ms(walkCpu) << " (at most "
            << QString::number(pages / (walkCpu / 1000), 'f', 0)
            << " pages per second for any report on them)\n";
    } catch (const std::exception& e) {
        // Any std::exception ends here with the program's name and exit status 1.
        QTextStream(stderr) << "velmar-bench-report: " << db::errorText(e) << "\n";
        return 1;
    }
    return 0;
}
