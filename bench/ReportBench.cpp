#include "ReportBench.h"

#include "MainDataModule.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <ReportByStations.h>
#include <algorithm>
#include <ctime>
#include <db/ParsedSql.h>
#include <fb/Attachment.h>
#include <fb/Statement.h>
#include <fb/Transaction.h>
#include <report/PdfExport.h>
#include <report/PreparedReport.h>

namespace {

// One of the report's selections with its named parameters made positional.
class BareStatement
{
public:
    BareStatement(fb::Attachment& db, fb::Transaction& transaction, const QString& sql)
        : m_parsed(sql), m_statement(db, transaction, m_parsed.positionalSql())
    {}

    // Every row, the parameters taken by name from `values`.
    std::vector<QVariantList> rows(fb::Transaction& transaction, const QVariantMap& values)
    {
        QVariantList params;
        for (const db::ParsedSql::Param& param : m_parsed.params())
            params.append(values.value(param.name));
        std::vector<QVariantList> result;
        fb::ResultSet cursor = m_statement.openCursor(transaction, params);
        while (cursor.fetchNext())
            result.push_back(cursor.row());
        ++runs;
        return result;
    }

    int runs = 0;

private:
    db::ParsedSql m_parsed;
    fb::Statement m_statement;
};

// The three statements alone, prepared once: stations, then the visits and layers of each, then
// the taxa of each visit and layer, as the report's data links walk them.
class BareWalk
{
public:
    explicit BareWalk(const TMainDataModule& module)
        : m_db(fb::Attachment::attach(TMainDataModule::connectionParams())),
          m_transaction(m_db, TMainDataModule::readTransactionOptions()),
          m_stations(m_db, m_transaction, module.dtsReport10->selectSql()),
          m_visits(m_db, m_transaction, module.dtsReport11->selectSql()),
          m_taxa(m_db, m_transaction, module.dtsReport12->selectSql())
    {}

    // The selections run.
    int walk(int month1, int month2)
    {
        const int before = m_stations.runs + m_visits.runs + m_taxa.runs;
        for (const QVariantList& station :
             m_stations.rows(m_transaction, {{QStringLiteral("ST_1"), 0}, {QStringLiteral("ST_2"), 114}})) {
            const QVariantMap visitParams{{QStringLiteral("MAS_STATION"), station.value(0)},
                                          {QStringLiteral("MAS_ST_CHAR"), station.value(1)},
                                          {QStringLiteral("MONTH1"), month1},
                                          {QStringLiteral("MONTH2"), month2}};
            for (const QVariantList& visit : m_visits.rows(m_transaction, visitParams))
                m_taxa.rows(m_transaction, {{QStringLiteral("MAS_ID"), visit.value(0)},
                                            {QStringLiteral("MAS_DEPTH_0"), visit.value(9)},
                                            {QStringLiteral("MAS_DEPTH_1"), visit.value(10)}});
        }
        return m_stations.runs + m_visits.runs + m_taxa.runs - before;
    }

private:
    fb::Attachment m_db;
    fb::Transaction m_transaction;
    BareStatement m_stations;
    BareStatement m_visits;
    BareStatement m_taxa;
};

// Wall time and the process's CPU time (the embedded engine's threads included): on a machine
// shared with other work the CPU time tells more.
class Clock
{
public:
    Clock() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuMs();
    }
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
    double cpuElapsedMs() const { return cpuMs() - m_cpu; }

private:
    static double cpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

std::vector<ReportSeasonTimes> measureReportByStations(const QString& database, int repeats)
{
    qputenv("VELMAR_DATABASE", database.toLocal8Bit());
    TMainDataModule module;
    BareWalk bare(module);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stations.pdf"));

    std::vector<ReportSeasonTimes> seasons{{4, 6}, {7, 8}, {9, 11}};
    for (ReportSeasonTimes& season : seasons) {
        std::vector<double> walks, builds, exports, walksCpu, reportsCpu;
        // One run first that isn't timed: the database's pages and the fonts are then read in.
        for (int run = 0; run <= repeats; ++run) {
            Clock clock;
            season.statements = bare.walk(season.month1, season.month2);
            const double walk = clock.wallMs();
            const double walkCpu = clock.cpuElapsedMs();

            clock.restart();
            ReportByStations::setParameters(module, 0, 114, season.month1, season.month2);
            const auto prepared = ReportByStations::prepare(module);
            const double build = clock.wallMs();
            Clock exportClock;
            module.frxPDFExport1->write(*prepared, report::PageRange::all(prepared->pageCount()), pdf);
            const double written = exportClock.wallMs();
            const double reportCpu = clock.cpuElapsedMs();

            season.pages = prepared->pageCount();
            if (run == 0)
                continue;
            walks.push_back(walk);
            builds.push_back(build);
            exports.push_back(written);
            walksCpu.push_back(walkCpu);
            reportsCpu.push_back(reportCpu);
        }
        season.walkMs = median(walks);
        season.buildMs = median(builds);
        season.exportMs = median(exports);
        season.walkCpuMs = median(walksCpu);
        season.reportCpuMs = median(reportsCpu);
    }
    return seasons;
}
