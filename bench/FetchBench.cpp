/*
 * Compares reading one statement through a kit/fb cursor with reading it through a db::DataSet
 * that fetches all rows. Each run reports its time and the heap it grew by while its rows are
 * still held. measureFetch makes one untimed pass of each kind, then alternates the two `repeats`
 * times. It reports the median times and the bytes per row of the last repeat.
 */
#include "FetchBench.h"

#include "BenchConnection.h"
#include "BenchMedian.h"

#include <QElapsedTimer>
#include <algorithm>
#include <db/DataSet.h>
#include <fb/Statement.h>
#include <malloc.h>
#include <vector>

namespace {

// Heap in use, with the large blocks that malloc maps separately.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // hblkhd adds the blocks malloc maps on its own, which uordblks leaves out.
    return info.uordblks + info.hblkhd;
}

struct Run
{
    double ms = 0;
    size_t heapBytes = 0;
    int rows = 0;
};

Run fetchThroughFb(BenchConnection& c, const QString& sql)
{
    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    fb::Statement statement(c.attachment, c.read, sql);
    fb::ResultSet rows = statement.openCursor(c.read);
    QVariantList values;
    int count = 0;
    while (rows.fetchNext()) {
        rows.appendRow(values);
        ++count;
    }
    Run run;
    run.ms = timer.nsecsElapsed() / 1e6;
    // Measured while the statement, cursor and values are still alive, so the rows held are
    // counted.
    run.heapBytes = heapInUse() - before;
    run.rows = count;
    return run;
}

Run fetchThroughDataSet(BenchConnection& c, const QString& sql)
{
    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    db::DataSet dataSet;
    dataSet.setAttachment(&c.attachment);
    dataSet.setTransaction(&c.read);
    dataSet.setSchemaInfo(&c.schema);
    dataSet.setOptions(db::Option::FetchAll);
    // SqlInt64ToBcd and SetRequiredFields are set as prepare options of the data set.
    dataSet.setPrepareOptions(db::PrepareOption::SqlInt64ToBcd | db::PrepareOption::SetRequiredFields);
    dataSet.setSelectSql(sql);
    // With FetchAll, open reads every row before the clock is read.
    dataSet.open();
    Run run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.heapBytes = heapInUse() - before;
    run.rows = dataSet.recordCount();
    return run;
}

} // namespace

FetchResult measureFetch(BenchConnection& connection, const QString& sql, int repeats)
{
    // Warm the page cache and the metadata the datasets read once per attachment.
    fetchThroughFb(connection, sql);
    // Both kinds are run once and discarded, so the timed runs start warm.
    fetchThroughDataSet(connection, sql);
    std::vector<double> fbTimes, dataSetTimes;
    FetchResult result;
    result.sql = sql;
    // Alternating the two kinds lets both see the same load on the machine.
    for (int i = 0; i < repeats; ++i) {
        const Run fb = fetchThroughFb(connection, sql);
        const Run ds = fetchThroughDataSet(connection, sql);
        fbTimes.push_back(fb.ms);
        dataSetTimes.push_back(ds.ms);
        result.rows = ds.rows;
        if (ds.rows > 0) {
            // For example, 2,000,000 bytes over 10,000 rows gives 200 bytes per row. Only the last
            // repeat's figures are kept.
            result.fbBytesPerRow = double(fb.heapBytes) / fb.rows;
            result.dataSetBytesPerRow = double(ds.heapBytes) / ds.rows;
        }
    }
    result.fbMs = benchMedian(fbTimes);
    result.dataSetMs = benchMedian(dataSetTimes);
    return result;
}
