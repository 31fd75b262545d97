// The zoobenthos chain of the data module on the rows of ChainRows.sql: samples that leave
// their year, new samples and counts, required fields, and the lists.

#include "ModuleFixture.h"

#include <QtTest>
#include <db/Error.h>

// Each test runs on a fresh database copy: init() builds a new fixture and module and cleanup()
// drops them, so rows stored by one test never reach the next.
class TestZoobenthosChain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sampleMovedOutOfItsYearStaysUntilReadAgain();
    void newSampleWithoutALetterIsStoredWithAnEmptyOne();
    void requiredFieldIsRefusedWithItsLabel_data();
    void requiredFieldIsRefusedWithItsLabel();
    void newCountStartsAtZeroAndRefreshesItsSample();
    void listsAndLookups();
    void changedAndNewYearsAreCommitted();

private:
    bool goToYear(int yearId);
    // Moves dtsSamples2 to the sample and waits until its counts have been read for it.
    bool goToSample(int sampleId);

    std::unique_ptr<ModuleFixture> m_fixture;
    TMainDataModule* m = nullptr;
};

void TestZoobenthosChain::init()
{
    m_fixture = std::make_unique<ModuleFixture>();
    m = m_fixture->openModule();
    QVERIFY(m);
    // The chain must start on year 1 with its two samples; the tests below rely on this starting
    // point.
    QCOMPARE(m->dtsYears->field("ID")->asInteger(), 1);
    QCOMPARE(m->dtsSamples2->recordCount(), 2);
}

void TestZoobenthosChain::cleanup()
{
    // The pointer is cleared before the fixture goes, since the fixture owns the module it points
    // to.
    m = nullptr;
    m_fixture.reset();
}

bool TestZoobenthosChain::goToYear(int yearId)
{
    // locate() fails when no year has this ID, and then there is nothing to wait for.
    if (!m->dtsYears->locate("ID", yearId))
        return false;
    // Waits, for qWaitFor's default time, until the samples carry the year's FROM_DATE as their
    // parameter, which shows they were read again for that year.
    return QTest::qWaitFor([this, yearId] {
        return m->dtsSamples2->paramValue("FROM_DATE") == m->dtsYears->field("FROM_DATE")->value() &&
               m->dtsYears->field("ID")->asInteger() == yearId;
    });
}

bool TestZoobenthosChain::goToSample(int sampleId)
{
    if (!m->dtsSamples2->locate("ID", sampleId))
        return false;
    // The counts take the sample's ID as their :ID parameter.
    return QTest::qWaitFor([this, sampleId] { return m->dtsBenthos->paramValue("ID").toInt() == sampleId; });
}

void TestZoobenthosChain::sampleMovedOutOfItsYearStaysUntilReadAgain()
{
    QVERIFY(m->dtsSamples2->locate("ID", 2));
    QVERIFY(m->dtsSamples2->edit());
    m->dtsSamples2->field("DATE")->setText("03.03.2011");
    QVERIFY(m->dtsSamples2->post());

    // After the post the sample is still listed under year 1, though its new date is stored; the
    // list is not read again by the post.
    QCOMPARE(m->dtsSamples2->recordCount(), 2);
    QCOMPARE(m->dtsSamples2->field("ID")->asInteger(), 2);
    QCOMPARE(m->dtsSamples2->field("DATE")->displayText(), QString("03.03.2011"));
    QCOMPARE(m_fixture->scalar(R"(SELECT "DATE" FROM SAMPLES_BE WHERE ID = 2)").toDate(), QDate(2011, 3, 3));

    // Year 2 lists the sample, and going back to year 1 reads that year again, now without it.
    QVERIFY(goToYear(2));
    QVERIFY(m->dtsSamples2->findRow("ID", 2) >= 0);
    QVERIFY(goToYear(1));
    QCOMPARE(m->dtsSamples2->findRow("ID", 2), -1);
}

void TestZoobenthosChain::newSampleWithoutALetterIsStoredWithAnEmptyOne()
{
    QVERIFY(m->dtsSamples2->append());
    // append() fills in SAMPLES_NUMBER 1 by itself.
    QCOMPARE(m->dtsSamples2->field("SAMPLES_NUMBER")->asInteger(), 1);
    QVERIFY(m->dtsSamples2->field("DATE")->isNull()); // no link gives a benthos sample a date
    m->dtsSamples2->field("STATION")->setValue(77);
    m->dtsSamples2->field("DATE")->setText("01.09.2010");
    QVERIFY(m->dtsSamples2->post());

    const int id = m->dtsSamples2->field("ID")->asInteger();
    // The key is assigned when the row is stored and read back; the test asks only that it is at
    // least 100.
    QVERIFY(id >= 100);
    // STATION_NAME is read back after the post, here derived from station 77.
    QCOMPARE(m->dtsSamples2->field("STATION_NAME")->displayText(), QString("77"));
    QCOMPARE(m->dtsSamples2->field("ST_CHAR")->value().toString(), QString());
    // The brackets tell an empty letter from NULL: '[' || NULL gives NULL, which reads as an empty
    // QString, not as [].
    QCOMPARE(
        m_fixture->scalar("SELECT '[' || TRIM(ST_CHAR) || ']' FROM SAMPLES_BE WHERE ID = ?", {id}).toString(),
        QString("[]"));
    QCOMPARE(m_fixture->scalar("SELECT SAMPLES_NUMBER FROM SAMPLES_BE WHERE ID = ?", {id}).toInt(), 1);
}

void TestZoobenthosChain::requiredFieldIsRefusedWithItsLabel_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");

    // The label is the name that the error message gives in single quotes: STATION and ST_CHAR by
    // their column names, DATE by its label.
    QTest::newRow("number, named by its column") << "STATION"
                                                 << "STATION";
    QTest::newRow("letter set to NULL") << "ST_CHAR"
                                        << "ST_CHAR";
    QTest::newRow("date, named by its label") << "DATE"
                                              << "Date";
}

void TestZoobenthosChain::requiredFieldIsRefusedWithItsLabel()
{
    QFETCH(QString, field);
    QFETCH(QString, label);

    QVERIFY(m->dtsSamples2->append());
    m->dtsSamples2->field("STATION")->setValue(78);
    m->dtsSamples2->field("DATE")->setText("02.09.2010");
    // The chosen field is cleared after the other two were set, so it alone is missing.
    m->dtsSamples2->field(field)->clear();
    try {
        m->dtsSamples2->post();
        QFAIL("posted without a required value");
    } catch (const db::Error& e) {
        QVERIFY2(e.message().contains("'" + label + "'"), qPrintable(e.message()));
    }
    // A refused post leaves the row in Insert state, and nothing with station 78 reaches the
    // table.
    QCOMPARE(m->dtsSamples2->state(), db::DataSetState::Insert);
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM SAMPLES_BE WHERE STATION = 78").toInt(), 0);
}

void TestZoobenthosChain::newCountStartsAtZeroAndRefreshesItsSample()
{
    QVERIFY(goToSample(1));
    QCOMPARE(m->dtsBenthos->recordCount(), 1);
    // Counts the sample's afterRefresh signals; storing a count should emit exactly one.
    QSignalSpy sampleRefreshed(m->dtsSamples2, &db::DataSet::afterRefresh);

    QVERIFY(m->dtsBenthos->append());
    // The new count takes the current sample's ID and starts at zero, with BIOMASS shown to three
    // decimals.
    QCOMPARE(m->dtsBenthos->field("SAMPLE")->asInteger(), 1);
    QCOMPARE(m->dtsBenthos->field("ABUNDANCE")->value().toDouble(), 0.0);
    QCOMPARE(m->dtsBenthos->field("BIOMASS")->displayText(), QString("0.000"));
    try {
        m->dtsBenthos->post();
        QFAIL("posted without a taxon");
    } catch (const db::Error& e) {
        QVERIFY2(e.message().contains("'Taxon'"), qPrintable(e.message()));
    }
    // Typing the taxon's name looks up its key, here 4.
    m->dtsBenthos->field("TAXON_NAME")->setText("Nereis diversicolor");
    QVERIFY(m->dtsBenthos->post());
    QCOMPARE(m->dtsBenthos->recordCount(), 2);
    QCOMPARE(m->dtsBenthos->field("TAXON")->asInteger(), 4);
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM BENTHOS WHERE SAMPLE = 1 AND TAXON = 4").toInt(), 1);
    // Storing the count refreshed its sample exactly once.
    QCOMPARE(sampleRefreshed.count(), 1);
}

void TestZoobenthosChain::listsAndLookups()
{
    // The sediment list holds every row of its table and, like the sampler list, cannot be
    // modified.
    QCOMPARE(m->dtsSediments->recordCount(), m_fixture->scalar("SELECT COUNT(*) FROM SEDIMENTS").toInt());
    QVERIFY(m->dtsSediments->findField("SEDIMENT_EN"));
    QVERIFY(!m->dtsSediments->canModify());
    QVERIFY(!m->dtsSamplers->canModify());
    QCOMPARE(m->dtsSamplers->recordCount(), 5);
    QVERIFY(goToSample(1));
    // Lookups and display formats: the taxon's name from its key, SQUARE with three decimals,
    // DEPTH with one decimal and a metre unit.
    QCOMPARE(m->dtsBenthos->field("TAXON_NAME")->displayText(), QString("Tubifex tubifex"));
    QCOMPARE(m->dtsSamples2->field("SQUARE")->displayText(), QString("0.100"));
    QCOMPARE(m->dtsSamples2->field("DEPTH")->displayText(), QString("10.0 m"));
}

void TestZoobenthosChain::changedAndNewYearsAreCommitted()
{
    // Seen from another connection, which sees committed rows only.
    QVERIFY(goToYear(2));
    // The changed year must be visible to another connection at once, so post() has to commit it.
    QVERIFY(m->dtsYears->edit());
    m->dtsYears->field("YEAR")->setValue(2021);
    QVERIFY(m->dtsYears->post());
    QCOMPARE(m_fixture->scalar(R"(SELECT "YEAR" FROM YEARS WHERE ID = 2)").toInt(), 2021);

    // A new year is likewise committed by post().
    QVERIFY(m->dtsYears->append());
    m->dtsYears->field("YEAR")->setValue(2015);
    m->dtsYears->field("FROM_DATE")->setText("01.01.2015");
    m->dtsYears->field("TILL_DATE")->setText("31.12.2015");
    QVERIFY(m->dtsYears->post());
    QCOMPARE(m_fixture->scalar(R"(SELECT COUNT(*) FROM YEARS WHERE "YEAR" = 2015)").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestZoobenthosChain)
#include "tst_chain_zoobenthos.moc"
