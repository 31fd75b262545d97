// The data module on the demo collection: what opens when it connects, and the read-only
// datasets of the map, the chart and the reports with their parameters.

#include "DemoDatabase.h"
#include "ModuleFixture.h"

#include <QtTest>
#include <db/NumberFormat.h>

class TestReadOnlyData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectingOpensTheChains();
    void coordinates_data();
    void coordinates();
    void coordinatesOfTheYearFollowAtOnce();
    void chartOfTheCurrentSample();
    void reportByStations();
    void reportByTaxa();
    void closingTheConnectionClosesEverything();

private:
    int count(const QString& sql, const QVariantList& values = {}) const
    {
        return m_fixture->scalar(sql, values).toInt();
    }

    // Nothing is stored: one copy serves every test, each with a data module of its own.
    std::unique_ptr<DemoDatabase> m_database;
    std::unique_ptr<ModuleFixture> m_fixture;
    TMainDataModule* m = nullptr;
};

void TestReadOnlyData::initTestCase()
{
    // The demo database is built once, before the first init, and lives until the test case ends;
    // every fixture later takes its connection parameters from it.
    m_database = std::make_unique<DemoDatabase>();
}

void TestReadOnlyData::init()
{
    // Each test gets a fresh fixture and module on the same database, so current rows, parameter
    // values and open datasets left by one test never reach the next.
    m_fixture = std::make_unique<ModuleFixture>(m_database->params());
    m = m_fixture->openModule();
    QVERIFY(m);
}

void TestReadOnlyData::cleanup()
{
    // The module pointer is cleared before the fixture is released, so nothing keeps using it
    // between tests.
    m = nullptr;
    m_fixture.reset();
}

void TestReadOnlyData::connectingOpensTheChains()
{
    // A module just made, its details still waiting.
    m_fixture = std::make_unique<ModuleFixture>(m_database->params());
    // Assigning a new fixture destroys the one init made; createModule is used here, not
    // openModule, so the checks below see the module before the delayed opening of the chains has
    // happened.
    m = m_fixture->createModule();
    // At once: the five that the connection opens, and the details without a wait.
    for (db::DataSet* open : {m->dtsSeasons, m->dtsYears, m->dtsSamples2, m->dtsSediments, m->dtsSamplers,
                              m->dtsCoordinates2, m->dtsChart2})
        QVERIFY2(open->isActive(), qPrintable(open->objectName()));
    // Stations and Benthos open only after a wait on their masters, so they must still be closed
    // right after creation.
    QVERIFY(!m->dtsStations->isActive());
    QVERIFY(!m->dtsBenthos->isActive());

    // After their masters' waits, the rest of both chains.
    QTRY_VERIFY(m->dtsDetails->isActive() && m->dtsBenthos->isActive());
    // Once the far ends of both chains are active, every dataset between them must be active too.
    for (db::DataSet* open :
         {m->dtsStations, m->dtsSamples1, m->dtsPlankton, m->dtsTaxonsP1, m->dtsTaxonsP2, m->dtsTaxonsB1})
        QVERIFY2(open->isActive(), qPrintable(open->objectName()));
    // Open only while a window or a report uses them.
    for (db::DataSet* closed : {m->dtsCoordinates1, m->dtsChart1, m->dtsReport10, m->dtsReport11,
                                m->dtsReport12, m->dtsReport20, m->dtsReport21})
        QVERIFY2(!closed->isActive(), qPrintable(closed->objectName()));
    // Non-empty demo data keeps the later counts from agreeing trivially at zero.
    QVERIFY(!m->dtsStations->isEmpty());
    QVERIFY(!m->dtsSamples2->isEmpty());
}

void TestReadOnlyData::coordinates_data()
{
    // dataSet is an objectName looked up with findChild; visits names the table whose dates fall
    // inside the window.
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("visits");

    // Zooplankton coordinates take their window from dtsSeasons and their visits from STATIONS_P;
    // zoobenthos ones from dtsYears and SAMPLES_BE, as chosen further down.
    QTest::newRow("zooplankton") << "dtsCoordinates1"
                                 << "STATIONS_P";
    QTest::newRow("zoobenthos") << "dtsCoordinates2"
                                << "SAMPLES_BE";
}

void TestReadOnlyData::coordinates()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, visits);

    auto* dts = m->findChild<db::DataSet*>(dataSet);
    QVERIFY(dts);
    // dtsCoordinates1 starts closed, so it is opened here and closed at the end; dtsCoordinates2
    // is already open from the connection.
    dts->open();
    const QVariant from = dts->paramValue("FROM_DATE");
    const QVariant till = dts->paramValue("TILL_DATE");
    // Both parameters must equal the dates of the master's current row.
    db::DataSet* master = dataSet == "dtsCoordinates1" ? m->dtsSeasons : m->dtsYears;
    QCOMPARE(from, master->field("FROM_DATE")->value());
    QCOMPARE(till, master->field("TILL_DATE")->value());

    // Every station once at least; one row for each visit in the window, letterless ones too.
    const int stations = count("SELECT COUNT(*) FROM COORDINATES");
    // Visits inside the window whose station and trimmed letter match a coordinate row; each one
    // should give a row of its own.
    const int visited = count(QStringLiteral(R"(SELECT COUNT(*) FROM %1 S WHERE S."DATE" BETWEEN ? AND ?
                                 AND EXISTS (SELECT 1 FROM COORDINATES C
                                             WHERE C.STATION = S.STATION AND C.ST_CHAR = TRIM(S.ST_CHAR)))")
                                  .arg(visits),
                              {from, till});
    // Coordinate rows with no visit in the window add one row each, so 3 visits of station 5 plus
    // an unvisited station 9 give 4 rows.
    const int unvisited = count(QStringLiteral(R"(SELECT COUNT(*) FROM COORDINATES C WHERE NOT EXISTS
                                   (SELECT 1 FROM %1 S WHERE S."DATE" BETWEEN ? AND ?
                                    AND C.STATION = S.STATION AND C.ST_CHAR = TRIM(S.ST_CHAR)))")
                                    .arg(visits),
                                {from, till});
    QVERIFY(visited > 0);
    QCOMPARE(dts->recordCount(), visited + unvisited);
    // Every coordinate row appears at least once, so there are never fewer rows than coordinates.
    QVERIFY(dts->recordCount() >= stations);

    int lettered = 0;
    for (int row = 0; row < dts->recordCount(); ++row) {
        const QVariant depth = dts->field("DEPTH")->value(row);
        // A null depth expects "? m", any other the depth through formatGeneral plus " m"; only
        // the first 8 characters are compared, so a longer text is cut to that length.
        const QString expected = depth.isNull() ? "? m" : db::formatGeneral(depth.toDouble()) + " m";
        QCOMPARE(dts->field("DEPTH2")->value(row).toString(), expected.left(8));
        if (dts->field("ID")->isNull(row))
            QCOMPARE(dts->field("DEPTH2")->value(row).toString(), QString("? m"));
        // Lettered rows are counted so that at least one letterless row can be required after the
        // loop.
        if (!dts->field("ST_CHAR")->isNull(row))
            ++lettered;
        // Rows must come in non-decreasing station order.
        if (row > 0)
            QVERIFY(dts->field("STATION")->value(row - 1).toInt() <=
                    dts->field("STATION")->value(row).toInt());
    }
    QVERIFY(lettered < dts->recordCount());
    const int twelveA = dts->findRow("STATION;ST_CHAR", QVariantList{12, "a"});
    QVERIFY(twelveA >= 0);
    QCOMPARE(dts->field("STATION_NAME")->displayText(twelveA), QString("12a"));
    // Searched with an empty letter, station 7 must still be found; its ST_CHAR is null and its
    // name shows only the number.
    const int seven = dts->findRow("STATION;ST_CHAR", QVariantList{7, ""});
    QVERIFY(seven >= 0);
    QVERIFY(dts->field("ST_CHAR")->isNull(seven));
    QCOMPARE(dts->field("STATION_NAME")->displayText(seven), QString("7"));
    // Only dtsCoordinates1 is closed, since dtsCoordinates2 belongs to what the connection keeps
    // open.
    if (dataSet == "dtsCoordinates1")
        dts->close();
}

void TestReadOnlyData::coordinatesOfTheYearFollowAtOnce()
{
    QVERIFY(m->dtsCoordinates2->isActive());
    // Moving to another year must change the coordinates' window at once, with no wait, and leave
    // the benthos chart open.
    m->dtsYears->next();
    QCOMPARE(m->dtsCoordinates2->paramValue("FROM_DATE"), m->dtsYears->field("FROM_DATE")->value());
    QCOMPARE(m->dtsChart2->isActive(), true);
    m->dtsYears->first();
    // dtsSamples2 follows the year only after a wait, hence the retrying compare.
    QTRY_COMPARE(m->dtsSamples2->paramValue("FROM_DATE"), m->dtsYears->field("FROM_DATE")->value());
}

void TestReadOnlyData::chartOfTheCurrentSample()
{
    // The plankton chain opens after waits; until it has, the current sample cannot be relied on.
    QTRY_VERIFY(m->dtsPlankton->isActive());
    const QVariant sample = m->dtsSamples1->field("ID")->value();
    m->dtsChart1->open();
    QCOMPARE(m->dtsChart1->paramValue("ID"), sample);
    // The chart holds one row per distinct CATEGORY1 among the taxa counted in the sample.
    const int categories =
        count("SELECT COUNT(DISTINCT T.CATEGORY1) FROM PLANKTON P JOIN TAXONS_P T ON T.ID = P.TAXON "
              "WHERE P.SAMPLE = ?",
              {sample});
    QVERIFY(categories > 0);
    QCOMPARE(m->dtsChart1->recordCount(), categories);
    // The SUM_A values of all categories must add up to the sample's total abundance: categories
    // of 3.0 and 4.5 give 7.5.
    double abundance = 0;
    for (int row = 0; row < m->dtsChart1->recordCount(); ++row)
        abundance += m->dtsChart1->field("SUM_A")->value(row).toDouble();
    QCOMPARE(abundance,
             m_fixture->scalar("SELECT SUM(ABUNDANCE) FROM PLANKTON WHERE SAMPLE = ?", {sample}).toDouble());
    QCOMPARE(m->dtsChart1->field("SUM_A")->displayLabel(), QString("Abundance"));
    QVERIFY(!m->dtsChart1->canModify());
    m->dtsChart1->close();

    // The benthos chart follows its sample on its own, with the procedure's columns as fields.
    QVERIFY(m->dtsChart2->isActive());
    // Moving the benthos sample must update the chart's ID parameter with no wait.
    m->dtsSamples2->next();
    const QVariant benthosSample = m->dtsSamples2->field("ID")->value();
    QCOMPARE(m->dtsChart2->paramValue("ID"), benthosSample);
    QCOMPARE(m->dtsChart2->recordCount(),
             count("SELECT COUNT(DISTINCT T.CATEGORY) FROM BENTHOS B JOIN TAXONS_B T ON T.ID = B.TAXON "
                   "WHERE B.SAMPLE = ?",
                   {benthosSample}));
    for (const char* column : {"CATEGORY", "SUM_A", "SUM_B"})
        QVERIFY(m->dtsChart2->findField(column));
}

void TestReadOnlyData::reportByStations()
{
    // Stations 0 to 114 with visits in July and August.
    m->dtsReport10->setParamValue("ST_1", 0);
    m->dtsReport10->setParamValue("ST_2", 114);
    m->dtsReport11->setParamValue("MONTH1", 7);
    m->dtsReport11->setParamValue("MONTH2", 8);
    m->dtsReport10->open();
    m->dtsReport11->open();
    m->dtsReport12->open();
    m->dtsReport10->fetchAll(); // read as needed, as the report walks it
    // One row per distinct station number and letter in the range.
    QCOMPARE(m->dtsReport10->recordCount(),
             count("SELECT COUNT(*) FROM (SELECT DISTINCT STATION, ST_CHAR FROM STATIONS_P "
                   "WHERE STATION BETWEEN 0 AND 114)"));

    // Walking the stations reads each one's visits and layers; a visit's taxa follow its row.
    int layers = 0;
    int letterless = 0;
    // dtsReport11 and dtsReport12 follow the current row of dtsReport10, so each step of this loop
    // reads the visits of that station.
    for (m->dtsReport10->first(); !m->dtsReport10->eof(); m->dtsReport10->next()) {
        layers += m->dtsReport11->recordCount();
        // Only letterless stations that have visits are counted, so the link for a null letter
        // really gets exercised.
        if (m->dtsReport10->field("ST_CHAR")->isNull() && !m->dtsReport11->isEmpty())
            ++letterless;
        for (int row = 0; row < m->dtsReport11->recordCount(); ++row) {
            QCOMPARE(m->dtsReport11->field("STATION")->value(row), m->dtsReport10->field("STATION")->value());
            const int month = m->dtsReport11->field("DATE")->value(row).toDate().month();
            QVERIFY(month == 7 || month == 8);
        }
    }
    // One layer per top-level sample's visit and depth pair that has plankton counts in July or
    // August.
    const int expectedLayers = count(R"(SELECT COUNT(*) FROM (SELECT S.ID, P.DEPTH_0, P.DEPTH_1
        FROM STATIONS_P S JOIN SAMPLES_PL P ON P.STATION = S.ID JOIN PLANKTON N ON N.SAMPLE = P.ID
        WHERE P.PARENT IS NULL AND EXTRACT(MONTH FROM S."DATE") BETWEEN 7 AND 8
        GROUP BY S.ID, P.DEPTH_0, P.DEPTH_1))");
    QVERIFY(expectedLayers > 0);
    QCOMPARE(layers, expectedLayers);
    QVERIFY(letterless > 0);

    // The match of layers with a positive count guarantees that some station has visits, so this
    // search stops before the end.
    m->dtsReport10->first();
    while (m->dtsReport11->isEmpty())
        m->dtsReport10->next();
    const QVariant visit = m->dtsReport11->field("ID")->value();
    // dtsReport12 takes its MAS_ID from the current visit of dtsReport11.
    QCOMPARE(m->dtsReport12->paramValue("MAS_ID"), visit);
    QCOMPARE(
        m->dtsReport12->recordCount(),
        count(
            "SELECT COUNT(*) FROM PLANKTON N JOIN SAMPLES_PL P ON P.ID = N.SAMPLE "
            "JOIN TAXONS_P T ON T.ID = N.TAXON WHERE P.STATION = ? AND P.PARENT IS NULL AND T.PARENT IS NULL",
            {visit}));
    // The report's data source does not edit on its own and the visits cannot be modified.
    QVERIFY(!m->dsReport10->autoEdit());
    QVERIFY(!m->dtsReport11->canModify());

    // A narrower range holds only its numbers, every letter of them.
    m->dtsReport10->close();
    // The range is changed while the dataset is closed and takes effect when it reopens.
    m->dtsReport10->setParamValue("ST_1", 12);
    m->dtsReport10->setParamValue("ST_2", 12);
    m->dtsReport10->open();
    m->dtsReport10->fetchAll();
    QCOMPARE(
        m->dtsReport10->recordCount(),
        count("SELECT COUNT(*) FROM (SELECT DISTINCT STATION, ST_CHAR FROM STATIONS_P WHERE STATION = 12)"));
    for (int row = 0; row < m->dtsReport10->recordCount(); ++row)
        QCOMPARE(m->dtsReport10->field("STATION")->value(row).toInt(), 12);
    // Closed from the innermost detail outwards.
    m->dtsReport12->close();
    m->dtsReport11->close();
    m->dtsReport10->close();
}

void TestReadOnlyData::reportByTaxa()
{
    m->dtsReport20->open();
    m->dtsReport20->fetchAll();
    // Top-level taxa with an ID below 1000, the first of them having ID 1.
    QCOMPARE(m->dtsReport20->recordCount(),
             count("SELECT COUNT(*) FROM TAXONS_P WHERE PARENT IS NULL AND ID < 1000"));
    QCOMPARE(m->dtsReport20->field("ID")->asInteger(), 1);
    QVERIFY(!m->dtsReport20->field("ID")->isVisible());
    QCOMPARE(m->dtsReport20->field("TAXON")->displayLabel(), QString("Таксон"));

    m->dtsReport10->setParamValue("ST_1", 0);
    m->dtsReport10->setParamValue("ST_2", 114);
    // Taxon 1 from April to June; dtsReport21 takes its STATION from the current row of
    // dtsReport10.
    m->dtsReport21->setParamValue("TAXON", 1);
    m->dtsReport21->setParamValue("MONTH1", 4);
    m->dtsReport21->setParamValue("MONTH2", 6);
    m->dtsReport10->open();
    m->dtsReport21->open();
    int samples = 0;
    for (m->dtsReport10->first(); !m->dtsReport10->eof(); m->dtsReport10->next()) {
        QCOMPARE(m->dtsReport21->paramValue("STATION"), m->dtsReport10->field("STATION")->value());
        samples += m->dtsReport21->recordCount();
    }
    // Adding the rows found for each station must give every top-level sample of taxon 1 in those
    // months.
    const int expected = count(R"(SELECT COUNT(*) FROM STATIONS_P S JOIN SAMPLES_PL P ON P.STATION = S.ID
        JOIN PLANKTON N ON N.SAMPLE = P.ID
        WHERE N.TAXON = 1 AND P.PARENT IS NULL AND EXTRACT(MONTH FROM S."DATE") BETWEEN 4 AND 6)");
    QVERIFY(expected > 0);
    QCOMPARE(samples, expected);
    m->dtsReport21->close();
    m->dtsReport10->close();
    m->dtsReport20->close();
}

void TestReadOnlyData::closingTheConnectionClosesEverything()
{
    // A dataset that is opened only on demand is opened, so that closing the connection is shown
    // to close it too.
    m->dtsCoordinates1->open();
    m->closeConnection();
    for (db::DataSet* dts : m->findChildren<db::DataSet*>())
        QVERIFY2(!dts->isActive(), qPrintable(dts->objectName()));
    // Reconnecting reopens the seasons at once and the details after their wait.
    m->openConnection();
    QVERIFY(m->dtsSeasons->isActive());
    QTRY_VERIFY(m->dtsDetails->isActive());
}

// Runs under a QCoreApplication without any windows.
QTEST_GUILESS_MAIN(TestReadOnlyData)
#include "tst_datamodule_readonly.moc"
