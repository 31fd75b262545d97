/*
 * Times the velmar-report tool as a whole separate process for each season, against ReportWalk's
 * bare walk of the same statements in this process. runTool starts the tool on stations 0 to 114
 * with the database in its environment, waits for it, and reads the page count from its error
 * output. measureReportTool alternates one walk and one tool run per repeat, drops the first pair
 * and keeps the medians of wall and CPU time.
 */
#include "ReportToolBench.h"

#include "BenchClock.h"
#include "BenchMedian.h"
#include "MainDataModule.h"
#include "ReportWalk.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// One run of the tool; the pages it wrote.
int runTool(const QString& tool, const QString& database, int season, const QString& pdf)
{
    // The child gets this process's whole environment with VELMAR_DATABASE set to the database.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMAR_DATABASE"), database);
    process.setProcessEnvironment(environment);
    process.start(tool, {QStringLiteral("by-stations"), QStringLiteral("--season"), QString::number(season),
                         QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"),
                         QStringLiteral("114"), QStringLiteral("-o"), pdf});
    // waitForFinished(-1) waits with no time limit; a start failure, a crash or a nonzero exit
    // code throws with whatever the tool wrote to its error output.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(("velmar-report failed: " + process.readAllStandardError()).toStdString());
    // Compiled once for all runs. On success the error output has not been read yet, so it is read
    // whole here.
    static const QRegularExpression Written(QStringLiteral("(\\d+) pages written to"));
    const QRegularExpressionMatch match = Written.match(QString::fromUtf8(process.readAllStandardError()));
    if (!match.hasMatch())
        throw std::runtime_error("velmar-report told no number of pages");
    // A line such as "312 pages written to ..." gives 312.
    return match.captured(1).toInt();
}

} // namespace

std::vector<ReportToolSeason> measureReportTool(const QString& tool, const QString& database, int repeats)
{
    qputenv("VELMAR_DATABASE", database.toLocal8Bit());
    // The module only supplies ReportWalk with the report's statements; the tool opens the
    // database itself.
    const TMainDataModule module(TMainDataModule::Opening::ReportsOnly);
    ReportWalk bare(module);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stations.pdf"));

    // Each entry is the tool's season number, then its first and last month.
    std::vector<ReportToolSeason> seasons{{1, 4, 6}, {2, 7, 8}, {3, 9, 11}};
    for (ReportToolSeason& season : seasons) {
        std::vector<double> walls, cpus, walks, walkCpus;
        // One run first that isn't timed: the database's pages and the fonts are then read in.
        for (int run = 0; run <= repeats; ++run) {
            BenchClock clock;
            bare.walk(season.month1, season.month2);
            const double walk = clock.wallMs();
            const double walkCpu = clock.cpuElapsedMs();

            // The wall time from here spans the tool's start, build, PDF and exit.
            clock.restart();
            season.pages = runTool(tool, database, season.season, pdf);
            // The pages are overwritten every run; only runs after the first are kept.
            if (run == 0)
                continue;
            walls.push_back(clock.wallMs());
            cpus.push_back(clock.childrenCpuElapsedMs());
            walks.push_back(walk);
            walkCpus.push_back(walkCpu);
        }
        season.wallMs = benchMedian(walls);
        season.cpuMs = benchMedian(cpus);
        season.walkMs = benchMedian(walks);
        season.walkCpuMs = benchMedian(walkCpus);
    }
    return seasons;
}
