/*
 * Times the report by stations for three fixed month ranges on a TMainDataModule opened on the
 * given database. For each range it measures ReportWalk's bare run of the report's statements,
 * then the report's build, then its PDF export, keeping the median of each over the timed runs.
 * Every range gets repeats + 1 runs, and the first is dropped. The PDF goes to one file in a
 * temporary directory, rewritten each run and removed with the directory.
 */
#include "ReportBench.h"

#include "BenchClock.h"
#include "BenchMedian.h"
#include "MainDataModule.h"
#include "ReportWalk.h"

#include <QTemporaryDir>
#include <ReportByStations.h>
#include <report/PdfExport.h>
#include <report/PreparedReport.h>

std::vector<ReportSeasonTimes> measureReportByStations(const QString& database, int repeats)
{
    // The module and ReportWalk find the database through the environment, so this is set before
    // either is made.
    qputenv("VELMAR_DATABASE", database.toLocal8Bit());
    TMainDataModule module;
    ReportWalk bare(module);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stations.pdf"));

    // Each entry starts with only its first and last month; the other fields are filled in below.
    std::vector<ReportSeasonTimes> seasons{{4, 6}, {7, 8}, {9, 11}};
    for (ReportSeasonTimes& season : seasons) {
        std::vector<double> walks, builds, exports, walksCpu, reportsCpu;
        // One run first that isn't timed: the database's pages and the fonts are then read in.
        for (int run = 0; run <= repeats; ++run) {
            BenchClock clock;
            // The count of selections is overwritten each run, so the last run's count is kept.
            season.statements = bare.walk(season.month1, season.month2);
            const double walk = clock.wallMs();
            const double walkCpu = clock.cpuElapsedMs();

            // From the restart on, the CPU reading covers both the build and the export, while
            // exportClock times the write alone; with repeats 3, runs 0 to 3 give three values for
            // each median.
            clock.restart();
            // The same station range, 0 to 114, that ReportWalk's stations selection is given.
            ReportByStations::setParameters(module, 0, 114, season.month1, season.month2);
            const auto prepared = ReportByStations::prepare(module);
            const double build = clock.wallMs();
            BenchClock exportClock;
            module.frxPDFExport1->write(*prepared, report::PageRange::all(prepared->pageCount()), pdf);
            const double written = exportClock.wallMs();
            const double reportCpu = clock.cpuElapsedMs();

            // Recorded on every run, the untimed one included.
            season.pages = prepared->pageCount();
            if (run == 0)
                continue;
            walks.push_back(walk);
            builds.push_back(build);
            exports.push_back(written);
            walksCpu.push_back(walkCpu);
            reportsCpu.push_back(reportCpu);
        }
        season.walkMs = benchMedian(walks);
        season.buildMs = benchMedian(builds);
        season.exportMs = benchMedian(exports);
        season.walkCpuMs = benchMedian(walksCpu);
        season.reportCpuMs = benchMedian(reportsCpu);
    }
    return seasons;
}
