/*
 * Times each move from one station visit to the next through a chain of master-detail datasets,
 * and counts how many detail reads each move causes. measureChain drives any chain through
 * ChainUnderTest's callables for moving, rewinding and, optionally, counting reads, and reports
 * the median and worst move. EngineChain builds the datasets on the benchmark connection and links
 * four of them to a master through a data source. Its read counter rises on every afterOpen of
 * those four sets. measureEngineChain makes twenty untimed moves before the timed ones.
 */
#include "ChainBench.h"

#include "BenchConnection.h"

#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <db/DataSet.h>
#include <db/DataSource.h>
#include <memory>
#include <vector>

ChainResult measureChain(const ChainUnderTest& chain, int moves)
{
    std::vector<double> times;
    chain.rewind();
    // Without a read counter, readsPerMove keeps its default.
    const int readsBefore = chain.reads ? chain.reads() : 0;
    // A failed move at the end of the stations rewinds and records nothing, so the loop ends only
    // after `moves` successful moves; zero or fewer moves leaves the result at its defaults.
    while (int(times.size()) < moves) {
        QElapsedTimer timer;
        timer.start();
        if (!chain.moveToNextVisit()) {
            chain.rewind();
            continue;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    ChainResult result;
    result.moves = int(times.size());
    // Reads caused by the rewinds inside the loop are counted as well. For example, 60 opens over
    // 20 moves gives 3.0.
    if (chain.reads && !times.empty())
        result.readsPerMove = double(chain.reads() - readsBefore) / double(times.size());
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        // For an even count this is the upper middle: of 4 times it takes the third smallest.
        result.medianMs = times[times.size() / 2];
        result.worstMs = times.back();
    }
    return result;
}

namespace {

// The zooplankton chain below the seasons, as the data module sets it up.
class EngineChain
{
public:
    explicit EngineChain(BenchConnection& c) : m_c(c)
    {
        // Visits from 2004 to 2019 only, ordered by station, then letter with the empty letter
        // first, then date.
        stations = make(
            QStringLiteral("dtsStations"),
            QStringLiteral("SELECT ID, STATION, ST_CHAR, STATION_NAME, \"DATE\", DEPTH FROM STATIONS_P "
                           "WHERE \"DATE\" BETWEEN :FROM_DATE AND :TILL_DATE ORDER BY 2, 3 NULLS FIRST, 5"));
        stations->setParamValue(QStringLiteral("FROM_DATE"), QDate(2004, 1, 1));
        stations->setParamValue(QStringLiteral("TILL_DATE"), QDate(2019, 12, 31));
        stations->setOptions(db::Option::RefreshDeletedRecord | db::Option::ProtectedEdit);
        auto* dsStations = source(stations);

        samples =
            make(QStringLiteral("dtsSamples1"),
                 QStringLiteral("SELECT ID, STATION, PARENT, DEPTH_0, DEPTH_1, SALINITY, TEMPERATURE, PH, "
                                "COMMENTS FROM SAMPLES_PL WHERE STATION = :ID ORDER BY PARENT NULLS FIRST, "
                                "DEPTH_0, ID"));
        samples->setOptions(db::Option::FetchAll | db::Option::NoForceIsNull);
        // HORIZON is not read from the statement; the calcFields handler below fills it for each
        // row.
        samples->addCalculatedField(QStringLiteral("HORIZON"), db::FieldType::String, 15);
        follow(samples, dsStations);
        // Builds the text from the two depths, with "?" for a null one, and cuts it to the field's
        // 15 characters: depths 0 and 10 give "0 - 10 m".
        QObject::connect(samples, &db::DataSet::calcFields, samples, [this] {
            auto depth = [this](const char* name) {
                db::Field* f = samples->field(QString::fromLatin1(name));
                return f->isNull() ? QStringLiteral("?") : f->asString();
            };
            samples->field(QStringLiteral("HORIZON"))
                ->setValue(QStringLiteral("%1 - %2 m").arg(depth("DEPTH_0"), depth("DEPTH_1")).left(15));
        });
        auto* dsSamples = source(samples);

        // This set has no master; it serves only as the lookup table for plankton's TAXON_NAME.
        taxonsP1 =
            make(QStringLiteral("dtsTaxonsP1"),
                 QStringLiteral("SELECT ID, CATEGORY1, CATEGORY2, TAXON FROM TAXONS_P WHERE PARENT IS NULL"));
        taxonsP1->setOptions(db::Option::FetchAll);

        plankton = make(QStringLiteral("dtsPlankton"),
                        QStringLiteral("SELECT ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS "
                                       "FROM PLANKTON WHERE SAMPLE = :ID ORDER BY 3"));
        plankton->setOptions(db::Option::RefreshDeletedRecord);
        for (const char* name : {"ID", "SAMPLE", "TAXON", "ABUNDANCE", "BIOMASS"})
            plankton->addField(QString::fromLatin1(name));
        // TAXON_NAME takes the TAXON text of the taxonsP1 row whose ID equals this row's TAXON.
        plankton->addLookupField(QStringLiteral("TAXON_NAME"), db::FieldType::String, 40,
                                 QStringLiteral("TAXON"), taxonsP1, QStringLiteral("ID"),
                                 QStringLiteral("TAXON"));
        follow(plankton, dsSamples);
        auto* dsPlankton = source(plankton);

        // Follows plankton, so :ID and :TAXON are taken from plankton's current row.
        details =
            make(QStringLiteral("dtsDetails"),
                 QStringLiteral("SELECT ID, PARENT, PARENT_TAXON, TAXON, ABUNDANCE, BIOMASS FROM DETAILS_PL "
                                "WHERE PARENT = :ID AND PARENT_TAXON = :TAXON ORDER BY 4"));
        follow(details, dsPlankton);

        taxonsP2 = make(QStringLiteral("dtsTaxonsP2"),
                        QStringLiteral("SELECT ID, PARENT, TAXON FROM TAXONS_P WHERE PARENT = :TAXON"));
        taxonsP2->setOptions(db::Option::FetchAll);
        follow(taxonsP2, dsPlankton);

        // The counter rises on each open of a detail set, whatever caused it.
        for (db::DataSet* ds : {samples, plankton, details, taxonsP2})
            QObject::connect(ds, &db::DataSet::afterOpen, ds, [this] { ++reads; });
        // Only the stations are opened here. The detail sets follow from it through their master
        // sources.
        stations->open();
    }

    bool next()
    {
        // Returns false only at the last fetched row when the cursor has nothing more to fetch.
        if (stations->currentRow() + 1 >= stations->recordCount() && !stations->canFetchMore())
            return false;
        stations->next();
        // What the grids show: the footers' sums read every count of the sample.
        plankton->fetchAll();
        // Asking each row's display text makes the lookup resolve for every row, as a grid would.
        for (int row = 0; row < plankton->recordCount(); ++row)
            plankton->field(QStringLiteral("TAXON_NAME"))->displayText(row);
        return true;
    }

    void rewind() { stations->first(); }

private:
    // Each set is parented to m_owner, so it is deleted with the chain.
    db::DataSet* make(const QString& name, const QString& sql)
    {
        auto* ds = new db::DataSet(&m_owner);
        ds->setObjectName(name);
        ds->setAttachment(&m_c.attachment);
        ds->setTransaction(&m_c.read);
        ds->setUpdateTransaction(&m_c.write);
        ds->setSchemaInfo(&m_c.schema);
        ds->setPrepareOptions(db::PrepareOption::SqlInt64ToBcd);
        ds->setSelectSql(sql);
        return ds;
    }
    db::DataSource* source(db::DataSet* ds)
    {
        auto* s = new db::DataSource(&m_owner);
        s->setDataSet(ds);
        return s;
    }
    // ForceOpen is set before the master, so the detail set opens with its master.
    static void follow(db::DataSet* detail, db::DataSource* master)
    {
        detail->setDetailConditions(db::DetailCondition::ForceOpen);
        detail->setMasterSource(master);
    }

    BenchConnection& m_c;
    // Parent of every dataset and data source made here.
    QObject m_owner;

public:
    db::DataSet* stations = nullptr;
    db::DataSet* samples = nullptr;
    db::DataSet* taxonsP1 = nullptr;
    db::DataSet* plankton = nullptr;
    db::DataSet* details = nullptr;
    db::DataSet* taxonsP2 = nullptr;
    int reads = 0;
};

} // namespace

ChainResult measureEngineChain(BenchConnection& connection, int moves)
{
    EngineChain chain(connection);
    // The callables capture the chain by reference. It lives until this function returns, so it
    // outlives every call.
    ChainUnderTest test{[&] { return chain.next(); }, [&] { chain.rewind(); }, [&] { return chain.reads; }};
    // The result is discarded: this run only prepares statements and warms the caches.
    measureChain(test, 20); // warm-up
    return measureChain(test, moves);
}
