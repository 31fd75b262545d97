// The zooplankton chain of the data module on the rows of ChainRows.sql: the delayed re-read,
// new and changed visits, the silent refusals, the sample parent rule, the layer text, the row
// lock, sub-taxon counts under their taxon, required fields, failed stores, the tree rebuild.

#include "ModuleFixture.h"
#include "TimerMark.h"

#include <QSignalSpy>
#include <QtTest>
#include <db/Error.h>
#include <db/NumberFormat.h>
#include <fb/Error.h>
#include <optional>
#include <stdexcept>

namespace {

// Counts the calls of the rebuild bracket; can fail the rebuild.
class RecordingTree : public SampleTree
{
public:
    // The counters show whether a rebuild ran and that endUpdate() follows even a failed rebuild.
    void beginUpdate() override { ++begun; }
    void rebuild() override
    {
        ++rebuilt;
        // When failing is set, rebuild() throws after counting, so the caller's handling of the
        // exception can be checked.
        if (failing)
            throw std::runtime_error("tree rebuild failed");
    }
    void endUpdate() override { ++ended; }

    int begun = 0;
    int rebuilt = 0;
    int ended = 0;
    bool failing = false;
};

// Value of the named field in the data set's current row.
QVariant valueAt(db::DataSet* dataSet, const QString& field)
{
    return dataSet->field(field)->value();
}

} // namespace

// Each test gets a fresh copy of the chain rows and a module opened on it; init() also checks the
// starting point, season 1 and visit 11 current.
class TestZooplanktonChain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tenSeasonMovesReadTheStationsOnceWithTheChainBelow();
    void newVisitStoresItsDate_data();
    void newVisitStoresItsDate();
    void visitMovedOutOfItsSeasonLeavesTheList();
    void visitWithSamplesIsNotDeleted();
    void sampleParentRule();
    void horizon_data();
    void horizon();
    void editedVisitIsLockedUntilSavedOrCancelled();
    void readTransactionReadsPastALockedRow();
    void subTaxonCountsListedOnlyUnderTheirTaxon();
    void newCountsAndSubTaxonCounts();
    void seasonUpdateByItsOldKeyAndQuotedYear();
    void requiredFieldIsRefusedWithItsLabel_data();
    void requiredFieldIsRefusedWithItsLabel();
    void failedInsertKeepsTheNewRow();
    void sampleTreeRebuiltOncePerVisitChange();
    void sampleTreeWaitsForTheMainWindow();
    void sampleTreeUpdateEndsWhenTheRebuildFails();
    void emptyCountLinksToTopLevelTaxa();
    void visitIsFoundByNumberAndLetter();
    void fieldsShowTheirFormats_data();
    void fieldsShowTheirFormats();

private:
    // Moves dtsStations to the visit and waits until the chain below has been read for it.
    bool goToVisit(int visitId);
    bool goToSample(int sampleId);

    std::unique_ptr<ModuleFixture> m_fixture;
    TMainDataModule* m = nullptr;
};

void TestZooplanktonChain::init()
{
    m_fixture = std::make_unique<ModuleFixture>();
    m = m_fixture->openModule();
    QVERIFY(m);
    QCOMPARE(valueAt(m->dtsSeasons, "SEASON_ID").toInt(), 1);
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 11);
}

void TestZooplanktonChain::cleanup()
{
    // Cleared first, since the fixture owns the module and destroys it.
    m = nullptr;
    m_fixture.reset();
}

bool TestZooplanktonChain::goToVisit(int visitId)
{
    // A visit that is not in the current season's list can't be located, so the method fails at
    // once.
    if (!m->dtsStations->locate("ID", visitId))
        return false;
    // The samples take the visit's ID as their :ID parameter; waiting up to 5 s for that value
    // shows they were read for this visit.
    return QTest::qWaitFor([this, visitId] { return m->dtsSamples1->paramValue("ID").toInt() == visitId; },
                           5000);
}

bool TestZooplanktonChain::goToSample(int sampleId)
{
    if (!m->dtsSamples1->locate("ID", sampleId))
        return false;
    // Same for the counts, whose :ID is the sample's.
    return QTest::qWaitFor([this, sampleId] { return m->dtsPlankton->paramValue("ID").toInt() == sampleId; },
                           5000);
}

void TestZooplanktonChain::tenSeasonMovesReadTheStationsOnceWithTheChainBelow()
{
    // stationReads counts each re-read of the visits; readsBelow counts the reads of each data set
    // below since the latest of them.
    int stationReads = 0;
    QMap<QString, int> readsBelow;
    bool chainFollowed = false;
    // below is captured by value, so each connection counts under its own data set's object name.
    for (db::DataSet* below : {m->dtsSamples1, m->dtsPlankton, m->dtsDetails})
        connect(below, &db::DataSet::afterOpen, this,
                [&readsBelow, below] { ++readsBelow[below->objectName()]; });
    connect(m->dtsStations, &db::DataSet::afterOpen, this, [&] {
        ++stationReads;
        // Clearing here leaves readsBelow holding only the reads that follow this re-read.
        readsBelow.clear();
        // Runs as soon as this re-read returns to the event loop, long before a wait of its own
        // could end: by then the chain below must have followed.
        QMetaObject::invokeMethod(
            this,
            [&] {
                // True only if each data set below was read exactly once after the visits and is
                // linked to the current row above it.
                chainFollowed = readsBelow.value("dtsSamples1") == 1 &&
                                readsBelow.value("dtsPlankton") == 1 && readsBelow.value("dtsDetails") == 1 &&
                                valueAt(m->dtsSamples1, "STATION") == valueAt(m->dtsStations, "ID") &&
                                valueAt(m->dtsPlankton, "SAMPLE") == valueAt(m->dtsSamples1, "ID");
            },
            Qt::QueuedConnection);
    });

    // Ten moves 50 ms apart, each from a precise timer started by the one before: each ends
    // before the wait that the move before it started, so every move restarts the wait, though
    // all of them take longer than it.
    QTimer moves;
    // A precise timer keeps the 50 ms steps close, so each move comes before the wait started by
    // the move before it could end.
    moves.setTimerType(Qt::PreciseTimer);
    moves.setInterval(50);
    int moved = 0;
    int readsDuringTheMoves = 0;
    QElapsedTimer sinceLastMove;
    std::optional<TimerMark> twiceTheWait;
    int readsAtTheMark = -1;
    connect(&moves, &QTimer::timeout, this, [&] {
        // Any read of the visits before a tick makes this sum non-zero; the test expects none
        // while the moves go on.
        readsDuringTheMoves += stationReads;
        if (++moved == 10) {
            moves.stop();
            // The clock starts at the tenth move, so readAfter measures the wait that this last
            // move began.
            sinceLastMove.start();
            // 600 ms after the last move the mark records how many reads there were by then; that
            // is twice the 300 ms that readAfter must reach.
            twiceTheWait.emplace(600, [&] { readsAtTheMark = stationReads; });
        }
        // Ten next() calls move the seasons on from season 1; the test expects season 11 at the
        // end.
        m->dtsSeasons->next();
    });
    qint64 readAfter = -1;
    // Records when the visits were read, measured from the last move.
    connect(m->dtsStations, &db::DataSet::afterOpen, this, [&] { readAfter = sinceLastMove.elapsed(); });
    moves.start();
    // Runs the event loop until all ten ticks have come.
    QTRY_COMPARE(moved, 10);
    QCOMPARE(valueAt(m->dtsSeasons, "SEASON_ID").toInt(), 11);
    // No read came while the moves went on.
    QCOMPARE(readsDuringTheMoves, 0);
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 11); // still the old rows

    // Now the single read of the visits arrives.
    QTRY_COMPARE(stationReads, 1);
    // The read came at least 300 ms after the last move, so it waited from that move and not from
    // an earlier one; the message shows the measured time.
    QVERIFY2(readAfter >= 300, qPrintable(QString::number(readAfter)));
    QTRY_VERIFY(chainFollowed);
    // The new rows belong to season 11: visit 111 and its sample 11101.
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 111);
    QCOMPARE(valueAt(m->dtsSamples1, "ID").toInt(), 11101);

    // The wait ended before twice its time, with one read for all the moves.
    QTRY_VERIFY(twiceTheWait->isReached());
    // By the 600 ms mark there was still only one read, and none followed for the same moves.
    QCOMPARE(readsAtTheMark, 1);
    QCOMPARE(stationReads, 1);
    QCOMPARE(readsBelow.value("dtsSamples1"), 1);
}

void TestZooplanktonChain::newVisitStoresItsDate_data()
{
    QTest::addColumn<QString>("typedDate");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<bool>("listed");

    // A new visit starts on its season's first day, 1 April 2010; the rows differ in whether the
    // stored date lies inside that season, and only such visits stay listed.
    QTest::newRow("left alone: the season's first day") << QString() << QDate(2010, 4, 1) << true;
    QTest::newRow("typed within the season") << "15.05.2010" << QDate(2010, 5, 15) << true;
    QTest::newRow("typed outside the season") << "15.07.2010" << QDate(2010, 7, 15) << false;
}

void TestZooplanktonChain::newVisitStoresItsDate()
{
    QFETCH(QString, typedDate);
    QFETCH(QDate, stored);
    QFETCH(bool, listed);

    QVERIFY(m->dtsStations->append());
    // append() has already set the date before anything is typed.
    QCOMPARE(m->dtsStations->field("DATE")->value().toDate(), QDate(2010, 4, 1));
    m->dtsStations->field("STATION")->setValue(40);
    m->dtsStations->field("DEPTH")->setText("3.5");
    if (!typedDate.isEmpty())
        m->dtsStations->field("DATE")->setText(typedDate);
    // The post stores the visit whatever its date; only its listing depends on the season.
    QVERIFY(m->dtsStations->post());

    QCOMPARE(m_fixture->scalar(R"(SELECT "DATE" FROM STATIONS_P WHERE STATION = 40)").toDate(), stored);
    QCOMPARE(m_fixture->scalar("SELECT '[' || ST_CHAR || ']' FROM STATIONS_P WHERE STATION = 40").toString(),
             QString("[ ]")); // an empty letter, not NULL
    // A visit dated outside the season is gone from the list right after the post.
    QCOMPARE(m->dtsStations->findRow("STATION", 40) >= 0, listed);
    if (listed) {
        // The name that the database produced, read back at once.
        QCOMPARE(m->dtsStations->field("STATION_NAME")->displayText(), QString("40"));
        QCOMPARE(m->dtsStations->field("DATE")->value().toDate(), stored);
    }
}

void TestZooplanktonChain::visitMovedOutOfItsSeasonLeavesTheList()
{
    QVERIFY(goToVisit(13));
    QVERIFY(m->dtsStations->edit());
    m->dtsStations->field("DATE")->setText("20.07.2010");
    QVERIFY(m->dtsStations->post());

    // Moving visit 13 out of the season drops it from the list at once, leaving two rows, while
    // the database keeps it with its new date.
    QCOMPARE(m->dtsStations->recordCount(), 2);
    QCOMPARE(m->dtsStations->findRow("ID", 13), -1);
    QCOMPARE(m_fixture->scalar(R"(SELECT "DATE" FROM STATIONS_P WHERE ID = 13)").toDate(),
             QDate(2010, 7, 20));

    // Season 2 starts on 1 July 2010, so its list holds the visit again.
    QVERIFY(m->dtsSeasons->locate("SEASON_ID", 2));
    // Waits until the visits were read for season 2's dates.
    QTRY_COMPARE(m->dtsStations->paramValue("FROM_DATE").toDate(), QDate(2010, 7, 1));
    QVERIFY(m->dtsStations->findRow("ID", 13) >= 0);
}

void TestZooplanktonChain::visitWithSamplesIsNotDeleted()
{
    QVERIFY(m->dtsSeasons->locate("SEASON_ID", 2));
    // Visit 21 of season 2 becomes current; the samples' parameter shows its one sample has been
    // read.
    QTRY_COMPARE(m->dtsSamples1->paramValue("ID").toInt(), 21);
    QCOMPARE(m->dtsSamples1->recordCount(), 1);
    QSignalSpy deleted(m->dtsStations, &db::DataSet::afterDelete);
    // remove() refuses a visit that still has samples: it returns false, emits no afterDelete, and
    // leaves the row both current and stored.
    QVERIFY(!m->dtsStations->remove());
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 21);
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM STATIONS_P WHERE ID = 21").toInt(), 1);
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM SAMPLES_PL WHERE STATION = 21").toInt(), 1);

    // Without its samples the visit goes.
    QVERIFY(m->dtsSamples1->remove());
    QCOMPARE(m->dtsSamples1->recordCount(), 0);
    QVERIFY(m->dtsStations->remove());
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM STATIONS_P WHERE ID = 21").toInt(), 0);
}

void TestZooplanktonChain::sampleParentRule()
{
    QVERIFY(goToVisit(12));
    // Visit 12 starts without samples.
    QVERIFY(m->dtsSamples1->isEmpty());

    // The first sample of a visit is a top-level sample.
    QVERIFY(m->dtsSamples1->insert());
    // insert() leaves PARENT empty, takes STATION from the visit, and with no depths the horizon
    // reads ? - ? m.
    QVERIFY(m->dtsSamples1->field("PARENT")->isNull());
    QCOMPARE(valueAt(m->dtsSamples1, "STATION").toInt(), 12);
    QCOMPARE(m->dtsSamples1->field("HORIZON")->displayText(), QString("? - ? m"));
    QVERIFY(m->dtsSamples1->post());
    const int top = valueAt(m->dtsSamples1, "ID").toInt();
    QVERIFY(top > 0);
    QCOMPARE(
        m_fixture->scalar("SELECT STATION FROM SAMPLES_PL WHERE ID = ? AND PARENT IS NULL", {top}).toInt(),
        12);

    // With a top-level sample current, a new sample is a sub-layer of it.
    QVERIFY(m->dtsSamples1->insert());
    // With the top-level sample current, insert() sets PARENT to its ID.
    QCOMPARE(valueAt(m->dtsSamples1, "PARENT").toInt(), top);
    m->dtsSamples1->field("DEPTH_0")->setText("0");
    m->dtsSamples1->field("DEPTH_1")->setText("5");
    QVERIFY(m->dtsSamples1->post());
    const int sub = valueAt(m->dtsSamples1, "ID").toInt();
    QCOMPARE(m_fixture->scalar("SELECT PARENT FROM SAMPLES_PL WHERE ID = ? AND STATION = 12", {sub}).toInt(),
             top);

    // With a sub-layer current, nothing happens.
    QVERIFY(m->dtsSamples1->locate("ID", sub));
    const int rows = m->dtsSamples1->recordCount();
    QSignalSpy inserted(m->dtsSamples1, &db::DataSet::afterInsert);
    // With a sub-layer current, insert() returns false and changes nothing: same state, same rows,
    // same current row, no afterInsert.
    QVERIFY(!m->dtsSamples1->insert());
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Browse);
    QCOMPARE(m->dtsSamples1->recordCount(), rows);
    QCOMPARE(valueAt(m->dtsSamples1, "ID").toInt(), sub);
    QCOMPARE(inserted.count(), 0);
}

void TestZooplanktonChain::horizon_data()
{
    QTest::addColumn<int>("visit");
    QTest::addColumn<int>("sample");
    QTest::addColumn<QString>("horizon");

    // HORIZON is built from DEPTH_0 and DEPTH_1 with a missing depth shown as ?, and the text is
    // cut to 15 characters, so the last row loses its unit.
    QTest::newRow("both depths") << 11 << 1101 << "0 - 10 m";
    QTest::newRow("no second depth") << 11 << 1102 << "2.5 - ? m";
    QTest::newRow("no depths") << 13 << 1301 << "? - ? m";
    QTest::newRow("cut to 15 characters") << 13 << 1302 << "1234.5 - 9999.9";
}

void TestZooplanktonChain::horizon()
{
    QFETCH(int, visit);
    QFETCH(int, sample);
    QFETCH(QString, horizon);

    QVERIFY(goToVisit(visit));
    const int row = m->dtsSamples1->findRow("ID", sample);
    QVERIFY(row >= 0);
    // displayText(row) reads the given row, so the sample need not become current.
    QCOMPARE(m->dtsSamples1->field("HORIZON")->displayText(row), horizon);
}

void TestZooplanktonChain::editedVisitIsLockedUntilSavedOrCancelled()
{
    // A second attachment stands for another user.
    fb::Attachment other = fb::Attachment::attach(m_fixture->params());
    auto otherUpdates = [&other] {
        // No-wait mode makes a lock conflict fail at once with fb::Error instead of blocking the
        // test.
        fb::Transaction transaction(
            other, fb::TransactionOptions().setIsolation(fb::Isolation::ReadCommitted).setWait(false));
        try {
            fb::Statement(other, transaction, "UPDATE STATIONS_P SET DEPTH = 99 WHERE ID = 11")
                .execute(transaction);
        } catch (const fb::Error&) {
            transaction.rollback();
            return false;
        }
        // The update is rolled back on either path, so the probe never changes the row; true means
        // the row could be updated, that is, nobody holds it.
        transaction.rollback();
        return true;
    };
    // Before any edit, the row of visit 11 can be updated.
    QVERIFY(otherUpdates());

    // Cancelling lets go of the row: nobody edits it any more.
    QVERIFY(m->dtsStations->edit());
    // edit() locks the current row, visit 11, in the database.
    QVERIFY(!otherUpdates());
    m->dtsStations->cancel();
    QVERIFY(otherUpdates());

    // Saving commits the write transaction, which ends the lock too.
    QVERIFY(m->dtsStations->edit());
    QVERIFY(!otherUpdates());
    QVERIFY(m->dtsStations->post());
    QVERIFY(otherUpdates());
    other.detach();
}

void TestZooplanktonChain::readTransactionReadsPastALockedRow()
{
    // Another user edits the visit and holds its row; the read transaction reads the row's
    // committed version all the same.
    fb::Attachment other = fb::Attachment::attach(m_fixture->params());
    fb::Transaction holding(
        other, fb::TransactionOptions().setIsolation(fb::Isolation::ReadCommitted).setWait(false));
    // The update leaves DEPTH as it is but holds the row of visit 11 until the rollback.
    fb::Statement(other, holding, "UPDATE STATIONS_P SET DEPTH = DEPTH WHERE ID = 11").execute(holding);
    // The module can't lock that row for editing, and edit() throws the database error.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m->dtsStations->edit());
    // Reading is not blocked, neither by refresh() of the current row nor by fullRefresh() of the
    // list: visit 11 stays first with its committed depth.
    QVERIFY_THROWS_NO_EXCEPTION(m->dtsStations->refresh());
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 11);
    QCOMPARE(m->dtsStations->field("DEPTH")->displayText(), QString("12.5 m"));
    QVERIFY_THROWS_NO_EXCEPTION(m->dtsStations->fullRefresh());
    QCOMPARE(m->dtsStations->findRow("ID", 11), 0);
    QCOMPARE(m->dtsStations->recordCount(), 3);
    // The held row is let go before the attachment is detached.
    holding.rollback();
    other.detach();
}

void TestZooplanktonChain::subTaxonCountsListedOnlyUnderTheirTaxon()
{
    // Once count 110101 is current, its sub-taxon counts are read with it as their :ID.
    QVERIFY(m->dtsPlankton->locate("ID", 110101));
    QTRY_COMPARE(m->dtsDetails->paramValue("ID").toInt(), 110101);
    auto listed = [this] {
        // TAXON of every row of the sub-taxon counts, in list order.
        QList<int> taxa;
        for (int row = 0; row < m->dtsDetails->recordCount(); ++row)
            taxa << m->dtsDetails->field("TAXON")->value(row).toInt();
        return taxa;
    };
    const QList<int> taxon1 = {10010, 10011, 10012};
    QCOMPARE(listed(), taxon1);
    // The sub-taxon list for taxon 1 has three entries, matching its three counts.
    QCOMPARE(m->dtsTaxonsP2->recordCount(), 3);
    QCOMPARE(m->dtsDetails->field("TAXON_NAME")->displayText(0), QString("Calanipeda aquaedulcis, nauplii"));

    auto changeTaxon = [this](int taxon) {
        QVERIFY(m->dtsPlankton->edit());
        m->dtsPlankton->field("TAXON")->setValue(taxon);
        QVERIFY(m->dtsPlankton->post());
        // Waits until the sub-taxon counts were read again with the new TAXON parameter.
        QTRY_COMPARE(m->dtsDetails->paramValue("TAXON").toInt(), taxon);
    };
    changeTaxon(2); // the database adds the sub-taxon counts of taxon 2
    QCOMPARE(listed(), (QList<int>{10020, 10021, 10022}));
    changeTaxon(4); // no sub-taxa
    QCOMPARE(listed(), QList<int>());
    QCOMPARE(m->dtsTaxonsP2->recordCount(), 0);
    // The database keeps all six sub-taxon counts of the count, three of taxon 1 and three of
    // taxon 2; the list shows only those of the current taxon.
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = 110101").toInt(), 6);
    changeTaxon(1);
    QCOMPARE(listed(), taxon1);
}

void TestZooplanktonChain::newCountsAndSubTaxonCounts()
{
    QVERIFY(goToVisit(13));
    // Visit 13's sample 1301 has no counts yet.
    QVERIFY(goToSample(1301));
    QVERIFY(m->dtsPlankton->isEmpty());

    QVERIFY(m->dtsPlankton->append());
    // The new count takes the sample's ID and starts with zero abundance and biomass.
    QCOMPARE(valueAt(m->dtsPlankton, "SAMPLE").toInt(), 1301);
    QCOMPARE(valueAt(m->dtsPlankton, "ABUNDANCE").toDouble(), 0.0);
    QCOMPARE(valueAt(m->dtsPlankton, "BIOMASS").toDouble(), 0.0);
    m->dtsPlankton->field("TAXON_NAME")->setText("Calanipeda aquaedulcis");
    // Typing the taxon's name sets its key by lookup.
    QCOMPARE(valueAt(m->dtsPlankton, "TAXON").toInt(), 1);
    QVERIFY(m->dtsPlankton->post());
    // Re-read by its refresh statement (its :ID is the sample's), so it stays listed.
    QCOMPARE(m->dtsPlankton->recordCount(), 1);
    const int count = valueAt(m->dtsPlankton, "ID").toInt();
    QCOMPARE(m_fixture->scalar("SELECT SAMPLE FROM PLANKTON WHERE ID = ?", {count}).toInt(), 1301);
    // Storing the count made the database add its sub-taxon counts: three for taxon 1.
    QTRY_COMPARE(m->dtsDetails->recordCount(), 3);

    // A new sub-taxon count starts under the count and its taxon, without values.
    QVERIFY(m->dtsDetails->append());
    // A new sub-taxon count links to the count and to its taxon but leaves ABUNDANCE empty; it is
    // cancelled, so the three rows stay.
    QCOMPARE(valueAt(m->dtsDetails, "PARENT").toInt(), count);
    QCOMPARE(valueAt(m->dtsDetails, "PARENT_TAXON").toInt(), 1);
    QVERIFY(m->dtsDetails->field("ABUNDANCE")->isNull());
    m->dtsDetails->cancel();

    // Storing a sub-taxon count re-reads the count, whose total the database derived.
    QVERIFY(m->dtsDetails->edit());
    m->dtsDetails->field("ABUNDANCE")->setText("7.5");
    QVERIFY(m->dtsDetails->post());
    // The count's ABUNDANCE now shows 7.5, read again after the sub-taxon count was stored.
    QCOMPARE(valueAt(m->dtsPlankton, "ABUNDANCE").toDouble(), 7.5);
    QCOMPARE(m_fixture->scalar("SELECT PARENT_TAXON FROM DETAILS_PL WHERE ABUNDANCE = 7.5").toInt(), 1);
}

void TestZooplanktonChain::seasonUpdateByItsOldKeyAndQuotedYear()
{
    // Season 13 is changed in both its YEAR and its TILL_DATE.
    QVERIFY(m->dtsSeasons->locate("SEASON_ID", 13));
    QVERIFY(m->dtsSeasons->edit());
    m->dtsSeasons->field("YEAR")->setValue(2015);
    m->dtsSeasons->field("TILL_DATE")->setText("31.07.2014");
    QVERIFY(m->dtsSeasons->post());
    // The row is found by SEASON_ID 13 and SEASON 1 with the new year, and no other season got
    // 2015, so the update met this row only.
    QCOMPARE(m_fixture->scalar(R"(SELECT "YEAR" FROM SEASONS WHERE SEASON_ID = 13 AND SEASON = 1)").toInt(),
             2015);
    QCOMPARE(m_fixture->scalar("SELECT TILL_DATE FROM SEASONS WHERE SEASON_ID = 13").toDate(),
             QDate(2014, 7, 31));
    QCOMPARE(m_fixture->scalar(R"(SELECT COUNT(*) FROM SEASONS WHERE "YEAR" = 2015)").toInt(), 1);
}

void TestZooplanktonChain::requiredFieldIsRefusedWithItsLabel_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("label");

    QTest::newRow("count without taxon") << "dtsPlankton"
                                         << "PLANKTON"
                                         << "Taxon";
    QTest::newRow("sub-taxon count without taxon") << "dtsDetails"
                                                   << "DETAILS_PL"
                                                   << "Taxon";
}

void TestZooplanktonChain::requiredFieldIsRefusedWithItsLabel()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, table);
    QFETCH(QString, label);

    // The data set is found among the module's children by its object name.
    auto* dts = m->findChild<db::DataSet*>(dataSet);
    QVERIFY(dts);
    const QString countRows = "SELECT COUNT(*) FROM " + table;
    // Rows stored before the attempt, to prove below that the refused post added none.
    const int stored = m_fixture->scalar(countRows).toInt();
    QVERIFY(dts->append());
    try {
        dts->post();
        QFAIL("posted without a taxon");
    } catch (const db::Error& e) {
        // The message names the missing field by its label in single quotes.
        QVERIFY2(e.message().contains("'" + label + "'"), qPrintable(e.message()));
    }
    // The refused row stays in Insert state.
    QCOMPARE(dts->state(), db::DataSetState::Insert);
    QCOMPARE(m_fixture->scalar(countRows).toInt(), stored);
}

void TestZooplanktonChain::failedInsertKeepsTheNewRow()
{
    QVERIFY(goToVisit(12));
    // insert() on visit 12, which has no samples, gives a top-level sample; its PARENT is then set
    // by hand.
    QVERIFY(m->dtsSamples1->insert());
    m->dtsSamples1->field("DEPTH_0")->setText("10");
    m->dtsSamples1->field("COMMENTS")->setValue("kept");
    // A sub-layer of another visit's sample, which only the database refuses.
    m->dtsSamples1->field("PARENT")->setValue(1101);
    // The database refuses the row and post() passes its error on.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m->dtsSamples1->post());
    // The new row and its typed values survive the refusal, and nothing reached SAMPLES_PL.
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Insert);
    QCOMPARE(valueAt(m->dtsSamples1, "DEPTH_0").toDouble(), 10.0);
    QCOMPARE(valueAt(m->dtsSamples1, "PARENT").toInt(), 1101);
    QCOMPARE(valueAt(m->dtsSamples1, "COMMENTS").toString(), QString("kept"));
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM SAMPLES_PL WHERE STATION = 12").toInt(), 0);

    // Without that parent the same row posts as a top-level sample.
    m->dtsSamples1->field("PARENT")->clear();
    QVERIFY(m->dtsSamples1->post());
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM SAMPLES_PL WHERE STATION = 12").toInt(), 1);
    // Its horizon shows the typed first depth and ? for the missing second one.
    QCOMPARE(m->dtsSamples1->field("HORIZON")->displayText(), QString("10 - ? m"));
}

void TestZooplanktonChain::sampleTreeRebuiltOncePerVisitChange()
{
    RecordingTree tree;
    // The module keeps only a pointer to this local tree.
    m->setSampleTree(&tree);
    // Visit 12 has no samples: its change waits for the next visit that has some.
    const QList<std::pair<int, int>> visitsAndRebuilds = {{13, 1}, {11, 1}, {12, 0}, {13, 1}};
    for (const auto& [visit, rebuilds] : visitsAndRebuilds) {
        const int before = tree.rebuilt;
        QVERIFY(goToVisit(visit));
        // Rebuilds counted for this move alone.
        QCOMPARE(tree.rebuilt, before + rebuilds);
    }
    // Moves within the samples of one visit don't rebuild it.
    m->dtsSamples1->next();
    m->dtsSamples1->first();
    // Three rebuilds in all, each between one beginUpdate() and one endUpdate().
    QCOMPARE(tree.rebuilt, 3);
    QCOMPARE(tree.begun, 3);
    QCOMPARE(tree.ended, 3);
    // Handing the tree back before it goes out of scope leaves the module no pointer to a
    // destroyed object.
    m->setSampleTree(nullptr);
}

void TestZooplanktonChain::sampleTreeWaitsForTheMainWindow()
{
    QVERIFY(goToVisit(13));
    // Moving to a visit while no tree was set leaves StationChanged set.
    QVERIFY(m->StationChanged);
    RecordingTree tree;
    m->setSampleTree(&tree);
    m->dtsSamples1->next(); // the next move of the samples finds the tree
    // That move rebuilt once and cleared the flag.
    QCOMPARE(tree.rebuilt, 1);
    QVERIFY(!m->StationChanged);
    m->dtsSamples1->refresh();
    // With the flag cleared, refresh() rebuilds nothing.
    QCOMPARE(tree.rebuilt, 1);
    m->setSampleTree(nullptr);
}

void TestZooplanktonChain::sampleTreeUpdateEndsWhenTheRebuildFails()
{
    RecordingTree tree;
    tree.failing = true;
    m->setSampleTree(&tree);
    // Setting the flag by hand makes the next refresh of the samples rebuild the tree.
    m->StationChanged = true;
    // The rebuild's exception passes out of refresh().
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m->dtsSamples1->refresh());
    QCOMPARE(tree.begun, 1);
    // endUpdate() was still called, so the tree's update bracket is closed despite the failure.
    QCOMPARE(tree.ended, 1);
    m->setSampleTree(nullptr);
}

void TestZooplanktonChain::emptyCountLinksToTopLevelTaxa()
{
    // A visit without samples: no count is current, so the sub-taxon list compares PARENT with
    // NULL and lists the taxa that have no parent.
    QVERIFY(goToVisit(12));
    QVERIFY(m->dtsSamples1->isEmpty());
    QVERIFY(m->dtsPlankton->isEmpty());
    QVERIFY(m->dtsDetails->isEmpty());
    // Exactly as many taxa as TAXONS_P has without a parent.
    QCOMPARE(m->dtsTaxonsP2->recordCount(),
             m_fixture->scalar("SELECT COUNT(*) FROM TAXONS_P WHERE PARENT IS NULL").toInt());
}

void TestZooplanktonChain::visitIsFoundByNumberAndLetter()
{
    // As the map's "Go to station" finds a visit: a station without a letter by an empty one.
    QVERIFY(m->dtsStations->locate("STATION;ST_CHAR", QVariantList{7, ""}));
    // locate() takes the field names joined by ';' and one value per name.
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 13);
    // Station 5 has two visits told apart by the letter: a gives 12, the empty letter gives 11.
    QVERIFY(m->dtsStations->locate("STATION;ST_CHAR", QVariantList{5, "a"}));
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 12);
    QVERIFY(m->dtsStations->locate("STATION;ST_CHAR", QVariantList{5, ""}));
    QCOMPARE(valueAt(m->dtsStations, "ID").toInt(), 11);
}

void TestZooplanktonChain::fieldsShowTheirFormats_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("keyValue");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");

    // Each row names a data set, a key and its value to find the row, a field, and the text that
    // the field must show.
    QTest::newRow("season from") << "dtsSeasons"
                                 << "SEASON_ID" << 1 << "FROM_DATE"
                                 << "01.04.2010";
    QTest::newRow("visit depth") << "dtsStations"
                                 << "ID" << 11 << "DEPTH"
                                 << "12.5 m";
    QTest::newRow("visit date") << "dtsStations"
                                << "ID" << 11 << "DATE"
                                << "10.04.2010";
    // A visit without a depth shows empty text, not a unit alone.
    QTest::newRow("visit without depth") << "dtsStations"
                                         << "ID" << 13 << "DEPTH"
                                         << "";
    QTest::newRow("count abundance") << "dtsPlankton"
                                     << "ID" << 110102 << "ABUNDANCE"
                                     << "1500.25";
    QTest::newRow("count biomass") << "dtsPlankton"
                                   << "ID" << 110102 << "BIOMASS"
                                   << "0.123";
    QTest::newRow("count taxon name") << "dtsPlankton"
                                      << "ID" << 110102 << "TAXON_NAME"
                                      << "Mesocyclops leuckarti";
    QTest::newRow("sample depth") << "dtsSamples1"
                                  << "ID" << 1101 << "DEPTH_1"
                                  << "10.0 м";
}

void TestZooplanktonChain::fieldsShowTheirFormats()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, key);
    QFETCH(int, keyValue);
    QFETCH(QString, field);
    QFETCH(QString, shown);

    auto* dts = m->findChild<db::DataSet*>(dataSet);
    QVERIFY(dts);
    // findRow() gives -1 when no row has the key, which the next check catches; the field is then
    // read in that row without moving to it.
    const int row = dts->findRow(key, keyValue);
    QVERIFY(row >= 0);
    QCOMPARE(dts->field(field)->displayText(row), shown);
}

QTEST_GUILESS_MAIN(TestZooplanktonChain)
#include "tst_chain_zooplankton.moc"
