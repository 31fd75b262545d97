/*
 * Times the map window from ShowMap to the end of the map widget's first paint, in wall time and
 * main-thread CPU time. It also records heap and resident memory after 10 and 100 openings. Beside
 * each timed opening it reads the coordinates statement through kit/fb, prepared each time and
 * prepared once. fullestSeason picks the season with the most coordinate rows. measureMap locates
 * that season in the data module and waits until its visits are read. FirstPaint paints pbMap
 * itself, stops the clock and queues reject on its window, so that ShowMap returns.
 */
#include "MapBench.h"

#include "BenchClock.h"
#include "BenchConnection.h"
#include "BenchMedian.h"
#include "MainDataModule.h"
#include "MapForm.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <db/DataSet.h>
#include <db/Field.h>
#include <fb/Error.h>
#include <fb/Statement.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

// Wall and CPU time of one run.
struct Times
{
    double wall = 0;
    double cpu = 0;
};

// CPU time of the calling thread only, so work on the engine's threads is left out.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = BenchClock::threadCpuMs();
    }
    Times elapsed() const { return {m_wall.nsecsElapsed() / 1e6, BenchClock::threadCpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

double residentBytes()
{
    // The second field of statm is resident pages: 5000 pages of 4096 bytes give 20,480,000 bytes.
    // Returns 0 when the file can't be read.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// Stops the clock at the end of the map's first paint and closes the window.
class FirstPaint : public QObject
{
public:
    Times open()
    {
        m_painted = false;
        m_clock.restart();
        // Returns once the window's reject, queued by the event filter, has run; a window that
        // never painted fails the run.
        TMapForm::ShowMap(m_module->dtsCoordinates1, m_module->dtsStations);
        if (!m_painted)
            throw fb::Error(QStringLiteral("the map wasn't painted"));
        return m_times;
    }

    explicit FirstPaint(TMainDataModule* module) : m_module(module) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first paint of the widget named pbMap after open() counts.
        if (m_painted || event->type() != QEvent::Paint || watched->objectName() != QLatin1String("pbMap"))
            return false;
        // Painted here, so the clock stops when the map is on the screen.
        watched->event(event);
        m_times = m_clock.elapsed();
        m_painted = true;
        auto* window = static_cast<QWidget*>(watched)->window();
        // Queued, so the window closes after this paint has ended.
        QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
        // Consumed, since the widget has already painted it.
        return true;
    }

private:
    TMainDataModule* m_module;
    Stopwatch m_clock;
    Times m_times;
    bool m_painted = false;
};

// The season with the most rows of the coordinates statement: its key and its window.
QVariantList fullestSeason(BenchConnection& c)
{
    // Counts the coordinate rows of each season. FIRST 1 with ORDER BY 5 DESC, 1 takes the largest
    // count, and the lowest SEASON_ID on a tie.
    fb::Statement statement(c.attachment, c.read, QStringLiteral(R"(
        SELECT FIRST 1 S.SEASON_ID, S.SEASON, S.FROM_DATE, S.TILL_DATE,
            (SELECT COUNT(*) FROM COORDINATES C LEFT JOIN STATIONS_P P
                ON P."DATE" BETWEEN S.FROM_DATE AND S.TILL_DATE
                AND C.STATION = P.STATION AND C.ST_CHAR = P.ST_CHAR)
        FROM SEASONS S ORDER BY 5 DESC, 1)"));
    fb::ResultSet rows = statement.openCursor(c.read);
    if (!rows.fetchNext())
        throw fb::Error(QStringLiteral("the database has no season"));
    // Columns: 0 season ID, 1 season, 2 from date, 3 till date, 4 row count.
    return rows.row();
}

int readAll(fb::Statement& statement, BenchConnection& c, const QVariantList& window)
{
    fb::ResultSet rows = statement.openCursor(c.read, window);
    QVariantList values;
    int count = 0;
    while (rows.fetchNext()) {
        rows.appendRow(values);
        ++count;
    }
    return count;
}

bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // Lets the event loop run in 10 ms slices for up to 10 s, then checks once more.
    while (!condition() && clock.elapsed() < 10000) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

} // namespace

MapResult measureMap(const QString& databaseFile, int timedOpenings)
{
    MapResult result;
    fb::ConnectionParams params;
    params.database = databaseFile;
    BenchConnection c(params);
    const QVariantList season = fullestSeason(c);
    result.coordinateRows = season.at(4).toInt();
    result.season = season.at(2).toDate().toString(Qt::ISODate) + QStringLiteral(" to ") +
                    season.at(3).toDate().toString(Qt::ISODate);
    // Values for the statement's two positional parameters, from date first.
    const QVariantList window{season.at(2), season.at(3)};

    qputenv("VELMAR_DATABASE", databaseFile.toLocal8Bit());
    TMainDataModule module;
    MainDataModule = &module;
    // Selecting the season in the data module; the wait below checks its stations were read for
    // this season's from date.
    if (!module.dtsSeasons->locate(QStringLiteral("SEASON_ID;SEASON"),
                                   QVariantList{season.at(0), season.at(1)}))
        throw fb::Error(QStringLiteral("the season isn't listed"));
    if (!waitFor([&] {
            return module.dtsStations->isActive() && !module.dtsStations->isEmpty() &&
                   module.dtsStations->paramValue(QStringLiteral("FROM_DATE")) == season.at(2);
        }))
        throw fb::Error(QStringLiteral("the season's visits weren't read"));

    // The same statement through kit/fb alone, every value of every row read: one read of each
    // kind beside each timed opening, so that both see the same load of the machine.
    QString sql = module.dtsCoordinates1->selectSql();
    // Named parameters become positional, so the from date binds to the first ?; this holds only
    // while FROM_DATE comes before TILL_DATE in the statement.
    sql.replace(QStringLiteral(":FROM_DATE"), QStringLiteral("?"))
        .replace(QStringLiteral(":TILL_DATE"), QStringLiteral("?"));
    fb::Statement prepared(c.attachment, c.read, sql);
    const auto readThroughFb = [&](fb::Statement& statement) {
        if (readAll(statement, c, window) != result.coordinateRows)
            throw fb::Error(QStringLiteral("kit/fb read another number of rows"));
    };

    FirstPaint paint(&module);
    // The first opening is kept on its own, since it includes preparing and loading.
    result.firstOpeningMs = paint.open().wall;
    int openings = 1;
    // Openings 2 to 10 are untimed, so the memory read after them excludes first-use costs.
    for (; openings < 10; ++openings)
        paint.open();
    result.heapAfter10 = heapInUse();
    result.rssAfter10 = residentBytes();
    std::vector<double> times, cpu, eachTime, eachTimeCpu, once, onceCpu;
    // Ninety more openings. Only the first `timedOpenings` of them are recorded: with 50, openings
    // 10 to 59.
    for (; openings < 100; ++openings) {
        Stopwatch clock;
        // Prepared inside the loop, so each read pays for preparing; `prepared` pays once.
        fb::Statement statement(c.attachment, c.read, sql);
        readThroughFb(statement);
        const Times each = clock.elapsed();
        clock.restart();
        readThroughFb(prepared);
        const Times one = clock.elapsed();
        const Times map = paint.open();
        if (openings - 10 < timedOpenings) {
            eachTime.push_back(each.wall);
            eachTimeCpu.push_back(each.cpu);
            once.push_back(one.wall);
            onceCpu.push_back(one.cpu);
            times.push_back(map.wall);
            cpu.push_back(map.cpu);
        }
    }
    result.heapAfter100 = heapInUse();
    result.rssAfter100 = residentBytes();
    result.openings = openings;
    result.medianMs = benchMedian(times);
    result.cpuMedianMs = benchMedian(cpu);
    // Needs at least one recorded opening.
    result.worstMs = *std::max_element(times.begin(), times.end());
    result.fbPreparedEachTimeMs = benchMedian(eachTime);
    result.fbPreparedOnceMs = benchMedian(once);
    result.fbCpuPreparedEachTimeMs = benchMedian(eachTimeCpu);
    result.fbCpuPreparedOnceMs = benchMedian(onceCpu);
    // The global pointer is cleared before the local module is destroyed.
    MainDataModule = nullptr;
    return result;
}
