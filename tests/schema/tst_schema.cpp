// The rules that the schema itself enforces: station names, letters, keys, links, deletions,
// sub-taxon counts and the chart procedures. One database for the suite; each test works in a
// transaction of its own that is rolled back afterwards.

#include "DatabaseBuilder.h"
#include "SqlHelper.h"
#include "TempDatabase.h"

#include <QDate>
#include <QtTest>

namespace {

// Test taxa of their own, apart from the reference lists: two top-level taxa with sub-taxa and
// two without, in distinct chart categories; benthos taxa likewise.
constexpr int taxonWithStages = 900;
// Has one sub-taxon, otherStage, so a count of it gets exactly one detail row; its two categories
// are the reverse of taxonWithStages', 3 and 1.
constexpr int otherTaxonWithStages = 901;
// Has no sub-taxa and no CATEGORY1, so its counts get no detail rows and the plankton chart
// expects it under "Unclassified"; several statements below write its key as the literal 902.
constexpr int plainTaxon = 902;
// A second top-level taxon with the same categories as taxonWithStages but no sub-taxa, so its
// totals are only ever the values written to it.
constexpr int copepod = 903;
// stage1 to stage3 are the sub-taxa of taxonWithStages; their keys stay below 32768, the bound
// that CHK_TAXONS_P_ID enforces in refusedRows.
constexpr int stage1 = 30001;
constexpr int stage2 = 30002;
constexpr int stage3 = 30003;
constexpr int otherStage = 30011;

} // namespace

// QtTest calls initTestCase once, then init and cleanup around every test function and every data
// row, so each row starts from the committed seed data alone.
class SchemaTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds the database file once and seeds the test taxa in a committed transaction, so every
    // later transaction sees them.
    void initTestCase();
    // Drops the attachment before the file object that backs it.
    void cleanupTestCase();
    // Opens the transaction this test or data row works in, and a helper bound to it.
    void init();
    // Rolls back the test's transaction, undoing every row it wrote.
    void cleanup();

    // Both station tables store the name the database builds from number and letter.
    void stationName_data();
    void stationName();
    void stationNameFollowsUpdate_data();
    void stationNameFollowsUpdate();
    void coordinatesJoinMatchesEmptyLetters();

    // Each generator hands out keys one apart, and rows stored without a key take the next one.
    void generatorsAdvanceByOne_data();
    void generatorsAdvanceByOne();
    void newSeasonGetsNumber();

    // The NOT NULL columns, foreign keys and checks, each matched by the name the error gives.
    void refusedRows_data();
    void refusedRows();
    void depthsFitSixCharacters_data();
    void depthsFitSixCharacters();

    // The delete rules: which deletes are refused, which cascade, and which leave rows behind.
    void deletingVisitOrLayerWithDependentsIsRefused();
    void deletingSampleTakesItsCountsAndDetails();
    void deletingBenthosSampleTakesItsCounts();
    void deletingSeasonOrYearKeepsItsRows();
    void subLayerHangsUnderTopLevelSampleOfSameVisit();

    // The detail rows seeded for sub-taxa and the count totals derived from them.
    void newCountGetsOneEmptyRowPerSubTaxon();
    void countTotalsFollowTheirDetails();
    void changingTaxonKeepsEarlierDetails();

    void chartPlanktonProcedure();
    void chartBenthosProcedure();

private:
    // Dereferences m_sql without a check, so it is usable only between init and cleanup.
    SqlHelper& sql() { return *m_sql; }
    // Returns the new visit's ID; the default date falls inside the July–August 2010 window that
    // coordinatesJoinMatchesEmptyLetters joins on.
    int addVisit(int station, const QVariant& letter, const QDate& date = QDate(2010, 7, 15));
    // An invalid QVariant binds as NULL, which makes the sample top-level.
    int addSample(int visit, const QVariant& parent = {});
    // Abundance and biomass default to NULL, leaving the count's totals to its details if its
    // taxon has sub-taxa.
    int addCount(int sample, int taxon, const QVariant& abundance = {}, const QVariant& biomass = {});
    // Fills the detail row of one sub-taxon under a count; if no such row exists the UPDATE
    // changes nothing and raises no error.
    void setDetail(int count, int taxon, const QVariant& abundance, const QVariant& biomass);
    // Returns {ABUNDANCE, BIOMASS} of the count, or an empty list when no count has that ID.
    QVariantList countTotals(int count);

    // Members are destroyed in reverse order of declaration, so the helper, transaction and
    // attachment go before the file.
    std::unique_ptr<TempDatabase> m_file;
    // Optional because the attachment exists only once initTestCase has run.
    std::optional<fb::Attachment> m_db;
    // Re-created by each init and released by each cleanup.
    std::optional<fb::Transaction> m_transaction;
    // Holds references to *m_db and *m_transaction, so it must be rebuilt whenever the transaction
    // is.
    std::optional<SqlHelper> m_sql;
};

void SchemaTest::initTestCase()
{
    // The file must outlive the attachment taken from it; cleanupTestCase resets them in that
    // order.
    m_file = std::make_unique<TempDatabase>();
    m_db.emplace(m_file->attach());
    dbtool::DatabaseBuilder::initialize(*m_db);

    // A transaction of its own, because init has not yet run and anything left in a test's
    // transaction would be rolled back.
    fb::Transaction transaction(*m_db);
    SqlHelper setup(*m_db, transaction);
    const QString taxon = QStringLiteral(
        "INSERT INTO TAXONS_P (ID, PARENT, CATEGORY1, CATEGORY2, TAXON) VALUES (?, ?, ?, ?, ?)");
    // The chart tests group counts by these two category columns: this taxon and copepod share 1
    // and 3 and land in one group.
    setup.exec(taxon, {taxonWithStages, QVariant(), 1, 3, QStringLiteral("Test copepod")});
    setup.exec(taxon, {otherTaxonWithStages, QVariant(), 3, 1, QStringLiteral("Test rotifer")});
    // A NULL CATEGORY1, which the plankton chart expects to show as "Unclassified".
    setup.exec(taxon, {plainTaxon, QVariant(), QVariant(), 6, QStringLiteral("Test unclassified")});
    // Inserted out of key order: the seeded rows must still come in key order.
    setup.exec(taxon, {stage3, taxonWithStages, 1, 3, QStringLiteral("Test copepod, adults")});
    // Inserting stage1 after stage3 checks that detail rows follow taxon keys rather than
    // insertion order: newCountGetsOneEmptyRowPerSubTaxon expects stage1, stage2, stage3 by detail
    // ID.
    setup.exec(taxon, {stage1, taxonWithStages, 1, 3, QStringLiteral("Test copepod, nauplii")});
    setup.exec(taxon, {stage2, taxonWithStages, 1, 3, QStringLiteral("Test copepod, copepodites")});
    setup.exec(taxon, {otherStage, otherTaxonWithStages, 3, 1, QStringLiteral("Test rotifer, eggs")});
    // Inserted after the sub-taxa; its position has no bearing on the details seeded for
    // taxonWithStages.
    setup.exec(taxon, {copepod, QVariant(), 1, 3, QStringLiteral("Test cyclopoid")});
    // Benthos taxa live in TAXONS_B, so keys 901 to 904 do not clash with the plankton keys of the
    // same numbers.
    const QString benthos = QStringLiteral("INSERT INTO TAXONS_B (ID, CATEGORY, TAXON) VALUES (?, ?, ?)");
    // 901 and 902 share category 1, so chartBenthosProcedure expects them summed into one row.
    setup.exec(benthos, {901, 1, QStringLiteral("Test tubificid")});
    setup.exec(benthos, {902, 1, QStringLiteral("Test naidid")});
    setup.exec(benthos, {903, 3, QStringLiteral("Test clam")});
    // Category 9 is expected to appear in the benthos chart as "Category 9".
    setup.exec(benthos, {904, 9, QStringLiteral("Test worm")});
    // The commit makes the seed rows survive every test's rollback.
    transaction.commit();
}

void SchemaTest::cleanupTestCase()
{
    // The attachment goes first, while the file it belongs to still exists.
    m_db.reset();
    m_file.reset();
}

void SchemaTest::init()
{
    // Every test and data row gets a fresh transaction, so rows added by earlier rows are never
    // visible.
    m_transaction.emplace(*m_db);
    // Built after the transaction because it keeps a reference to it.
    m_sql.emplace(*m_db, *m_transaction);
}

void SchemaTest::cleanup()
{
    // The helper goes before the transaction it refers to.
    m_sql.reset();
    // Rollback also runs after a failed QCOMPARE, since QtTest still calls cleanup, so a failing
    // test leaves no rows for the next.
    m_transaction->rollback();
    m_transaction.reset();
}

// The RETURNING clause always yields one row, so dereferencing the optional result is sound here;
// the depth is fixed at 20.
int SchemaTest::addVisit(int station, const QVariant& letter, const QDate& date)
{
    return sql()
        .exec(
            QStringLiteral("INSERT INTO STATIONS_P (STATION, ST_CHAR, \"DATE\", DEPTH) VALUES (?, ?, ?, 20) "
                           "RETURNING ID"),
            {station, letter, date})
        ->at(0)
        .toInt();
}

// Depths 0 and 10 fit the six-character limit that depthsFitSixCharacters checks.
int SchemaTest::addSample(int visit, const QVariant& parent)
{
    return sql()
        .exec(
            QStringLiteral("INSERT INTO SAMPLES_PL (STATION, PARENT, DEPTH_0, DEPTH_1) VALUES (?, ?, 0, 10) "
                           "RETURNING ID"),
            {visit, parent})
        ->at(0)
        .toInt();
}

// Returns the new PLANKTON ID; for a taxon with sub-taxa the schema is expected to add empty
// detail rows at this point.
int SchemaTest::addCount(int sample, int taxon, const QVariant& abundance, const QVariant& biomass)
{
    return sql()
        .exec(QStringLiteral("INSERT INTO PLANKTON (SAMPLE, TAXON, ABUNDANCE, BIOMASS) VALUES (?, ?, ?, ?) "
                             "RETURNING ID"),
              {sample, taxon, abundance, biomass})
        ->at(0)
        .toInt();
}

// Matches on count and sub-taxon, so it updates every row of that sub-taxon under the count,
// including any added by hand.
void SchemaTest::setDetail(int count, int taxon, const QVariant& abundance, const QVariant& biomass)
{
    sql().exec(
        QStringLiteral("UPDATE DETAILS_PL SET ABUNDANCE = ?, BIOMASS = ? WHERE PARENT = ? AND TAXON = ?"),
        {abundance, biomass, count, taxon});
}

// QList::value returns an empty QVariantList when the count does not exist, so comparisons fail
// cleanly rather than crash.
QVariantList SchemaTest::countTotals(int count)
{
    return sql()
        .rows(QStringLiteral("SELECT ABUNDANCE, BIOMASS FROM PLANKTON WHERE ID = ?"), {count})
        .value(0);
}

// Each case runs against both station tables; the table name prefixes the row name so the two sets
// stay distinct.
void SchemaTest::stationName_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("station");
    QTest::addColumn<QVariant>("letter");
    QTest::addColumn<QString>("name");

    for (const QString& table : {QStringLiteral("STATIONS_P"), QStringLiteral("SAMPLES_BE")}) {
        // QTest::newRow takes a const char*, so the name is built as a QByteArray.
        const QByteArray t = table.toLatin1();
        QTest::newRow(t + ": 7 empty") << table << 7 << QVariant(QStringLiteral("")) << "7";
        QTest::newRow(t + ": 7 a") << table << 7 << QVariant(QStringLiteral("a")) << "7a";
        QTest::newRow(t + ": 12 a") << table << 12 << QVariant(QStringLiteral("a")) << "12a";
        // A NULL letter and a blank one both yield the plain number, just as the empty letter
        // does.
        QTest::newRow(t + ": 7 NULL") << table << 7 << QVariant() << "7";
        QTest::newRow(t + ": 7 blank") << table << 7 << QVariant(QStringLiteral(" ")) << "7";
        QTest::newRow(t + ": 114 B") << table << 114 << QVariant(QStringLiteral("B")) << "114B";
    }
}

void SchemaTest::stationName()
{
    QFETCH(QString, table);
    QFETCH(int, station);
    QFETCH(QVariant, letter);
    QFETCH(QString, name);

    // The client's own name is ignored; the database writes the name.
    const int id = sql()
                       .exec(QStringLiteral("INSERT INTO %1 (STATION, ST_CHAR, STATION_NAME, \"DATE\") "
                                            "VALUES (?, ?, 'wrong', '2010-07-15') RETURNING ID")
                                 .arg(table),
                             {station, letter})
                       ->at(0)
                       .toInt();
    // Reads ST_CHAR IS NULL as its own column because a NULL and an empty string could both read
    // back as an empty QString.
    const QVariantList row =
        sql()
            .rows(QStringLiteral("SELECT STATION_NAME, ST_CHAR, ST_CHAR IS NULL FROM %1 WHERE ID = ?")
                      .arg(table),
                  {id})
            .value(0);
    QCOMPARE(row.value(0).toString(), name);
    QCOMPARE(row.value(2).toBool(), false); // a letter is never NULL
    // The expected letter is the name minus the digits of the number: station 114, name "114B"
    // gives "B"; station 7 with a blank letter, name "7", gives "", so a blank letter is expected
    // to be stored as empty.
    QCOMPARE(row.value(1).toString(), name.mid(QString::number(station).size()));
}

void SchemaTest::stationNameFollowsUpdate_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("STATIONS_P") << QStringLiteral("STATIONS_P");
    QTest::newRow("SAMPLES_BE") << QStringLiteral("SAMPLES_BE");
}

// Checks that the name is rebuilt on UPDATE too, including when a letter is cleared to NULL.
void SchemaTest::stationNameFollowsUpdate()
{
    QFETCH(QString, table);

    // A new row that names no letter starts with the empty one.
    const int id = sql()
                       .exec(QStringLiteral("INSERT INTO %1 (STATION, \"DATE\") VALUES (7, '2010-07-15') "
                                            "RETURNING ID")
                                 .arg(table))
                       ->at(0)
                       .toInt();
    const QString select = QStringLiteral("SELECT STATION_NAME FROM %1 WHERE ID = ?").arg(table);
    QCOMPARE(sql().value(select, {id}).toString(), QStringLiteral("7"));

    // Sets number and letter together, so each step checks a rebuilt name: 7a, then 12a, then 12.
    const QString update = QStringLiteral("UPDATE %1 SET STATION = ?, ST_CHAR = ? WHERE ID = ?").arg(table);
    sql().exec(update, {7, QStringLiteral("a"), id});
    QCOMPARE(sql().value(select, {id}).toString(), QStringLiteral("7a"));
    sql().exec(update, {12, QStringLiteral("a"), id});
    QCOMPARE(sql().value(select, {id}).toString(), QStringLiteral("12a"));
    sql().exec(update, {12, QVariant(), id});
    QCOMPARE(sql().value(select, {id}).toString(), QStringLiteral("12"));
    // Counts rows with ST_CHAR = '', which a NULL would never match, so 1 means the NULL written
    // at 316 was stored as an empty letter.
    QCOMPARE(
        sql()
            .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ? AND ST_CHAR = ''").arg(table), {id})
            .toInt(),
        1);
}

// COORDINATES is expected to hold exactly three rows for station 12, named 12, 12a and 12b.
void SchemaTest::coordinatesJoinMatchesEmptyLetters()
{
    // The map joins on number and letter with "=": a visit whose letter was NULL, and one with
    // a letter, each find their own station and no other.
    addVisit(12, QVariant());
    addVisit(12, QStringLiteral("a"));
    // ORDER BY 1 sorts on the coordinate name, so rows come as "12", "12a", "12b"; the visits fall
    // inside the July–August 2010 date condition.
    const QList<QVariantList> rows = sql().rows(
        QStringLiteral("SELECT C.STATION_NAME, S.STATION_NAME FROM COORDINATES C "
                       "LEFT OUTER JOIN STATIONS_P S ON (S.\"DATE\" BETWEEN '2010-07-01' AND '2010-08-31') "
                       "AND (C.STATION = S.STATION) AND (C.ST_CHAR = S.ST_CHAR) "
                       "WHERE C.STATION = 12 ORDER BY 1"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], (QVariantList{QStringLiteral("12"), QStringLiteral("12")}));
    QCOMPARE(rows[1], (QVariantList{QStringLiteral("12a"), QStringLiteral("12a")}));
    QCOMPARE(rows[2].value(0).toString(), QStringLiteral("12b"));
    // No visit has letter b, so the left join gives NULL on the visit side.
    QVERIFY(rows[2].value(1).isNull());
}

// Every insert leaves out its key; those reading MAX(ID) from a parent table link to the rows that
// generatorsAdvanceByOne writes first.
void SchemaTest::generatorsAdvanceByOne_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("insert");

    QTest::newRow("seasons") << "GEN_SEASONS_ID"
                             << "SEASONS"
                             << "SEASON_ID"
                             << "INSERT INTO SEASONS (\"YEAR\", FROM_DATE, TILL_DATE) "
                                "VALUES (2010, '2010-04-01', '2010-06-30') RETURNING SEASON_ID";
    QTest::newRow("visits")
        << "GEN_STATIONS_P_ID"
        << "STATIONS_P"
        << "ID"
        << "INSERT INTO STATIONS_P (STATION, \"DATE\") VALUES (5, '2010-07-01') RETURNING ID";
    // MAX(ID) picks the newest visit, the one added at the start of the test body.
    QTest::newRow("samples")
        << "GEN_SAMPLES_PL_ID"
        << "SAMPLES_PL"
        << "ID"
        << "INSERT INTO SAMPLES_PL (STATION) SELECT MAX(ID) FROM STATIONS_P RETURNING ID";
    QTest::newRow("counts") << "GEN_PLANKTON_ID"
                            << "PLANKTON"
                            << "ID"
                            << "INSERT INTO PLANKTON (SAMPLE, TAXON) SELECT MAX(ID), 902 FROM SAMPLES_PL "
                               "RETURNING ID";
    // A detail inserted by hand names its count, parent taxon 902 and sub-taxon 30001 directly.
    QTest::newRow("details") << "GEN_DETAILS_PL_ID"
                             << "DETAILS_PL"
                             << "ID"
                             << "INSERT INTO DETAILS_PL (PARENT, PARENT_TAXON, TAXON) "
                                "SELECT MAX(ID), 902, 30001 FROM PLANKTON RETURNING ID";
    QTest::newRow("years") << "GEN_YEARS_ID"
                           << "YEARS"
                           << "ID"
                           << "INSERT INTO YEARS (\"YEAR\", FROM_DATE, TILL_DATE) "
                              "VALUES (2010, '2010-01-01', '2010-12-31') RETURNING ID";
    QTest::newRow("benthos samples") << "GEN_SAMPLES_BE_ID"
                                     << "SAMPLES_BE"
                                     << "ID"
                                     << "INSERT INTO SAMPLES_BE (STATION, \"DATE\") VALUES (5, '2010-07-01') "
                                        "RETURNING ID";
    QTest::newRow("benthos counts")
        << "GEN_BENTHOS_ID"
        << "BENTHOS"
        << "ID"
        << "INSERT INTO BENTHOS (SAMPLE, TAXON) SELECT MAX(ID), 1 FROM SAMPLES_BE "
           "RETURNING ID";
}

void SchemaTest::generatorsAdvanceByOne()
{
    QFETCH(QString, generator);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, insert);

    // Rows the later cases link to.
    addCount(addSample(addVisit(5, QString())), plainTaxon);
    // The benthos sample that the "benthos counts" case links to.
    sql().exec(QStringLiteral("INSERT INTO SAMPLES_BE (STATION, \"DATE\") VALUES (5, '2010-07-01')"));

    // RDB$DATABASE has one row, so each query draws exactly one value; generator values are not
    // undone by rollback, so the test works from whatever value comes first.
    const QString next = QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(generator);
    const qlonglong first = sql().value(next).toLongLong();
    // Two reads in a row differ by one, which proves the increment.
    QCOMPARE(sql().value(next).toLongLong(), first + 1);
    // A row stored without a key takes the generator's next value.
    const qlonglong id = sql().exec(insert)->at(0).toLongLong();
    QCOMPARE(id, first + 2);
    // The returned key is the row's real key, not just a generator value drawn and dropped.
    QCOMPARE(
        sql().value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, key), {id}).toInt(), 1);
}

// SEASON is numbered within its year: 1990 gets 1 then 2, 1991 restarts at 1, and a number given
// explicitly (7) is kept.
void SchemaTest::newSeasonGetsNumber()
{
    // The program never shows SEASON, so a new season arrives without it.
    const QString insert =
        QStringLiteral("INSERT INTO SEASONS (SEASON_ID, \"YEAR\", FROM_DATE, TILL_DATE, SEASON) "
                       "VALUES (NEXT VALUE FOR GEN_SEASONS_ID, ?, ?, ?, ?) RETURNING SEASON");
    // SEASON is bound explicitly as NULL, as the program sends it, rather than left out of the
    // column list.
    QCOMPARE(sql().exec(insert, {1990, QDate(1990, 4, 1), QDate(1990, 6, 30), QVariant()})->at(0).toInt(), 1);
    QCOMPARE(sql().exec(insert, {1990, QDate(1990, 7, 1), QDate(1990, 8, 31), QVariant()})->at(0).toInt(), 2);
    QCOMPARE(sql().exec(insert, {1991, QDate(1991, 4, 1), QDate(1991, 6, 30), QVariant()})->at(0).toInt(), 1);
    QCOMPARE(sql().exec(insert, {1991, QDate(1991, 7, 1), QDate(1991, 8, 31), 7})->at(0).toInt(), 7);
}

// Each row pairs a statement with the text its error must contain; refuses matches a substring, so
// column names carry their quoted "TABLE"."COLUMN" form.
void SchemaTest::refusedRows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refusedBy"); // the constraint or column the error names

    // NOT NULL
    QTest::newRow("season without window")
        << "INSERT INTO SEASONS (\"YEAR\", FROM_DATE) VALUES (2010, '2010-04-01')"
        << "\"SEASONS\".\"TILL_DATE\"";
    QTest::newRow("year without year")
        << "INSERT INTO YEARS (FROM_DATE, TILL_DATE) VALUES ('2010-01-01', '2010-12-31')"
        << "\"YEARS\".\"YEAR\"";
    QTest::newRow("visit without date") << "INSERT INTO STATIONS_P (STATION) VALUES (5)"
                                        << "\"STATIONS_P\".\"DATE\"";
    QTest::newRow("visit without number") << "INSERT INTO STATIONS_P (\"DATE\") VALUES ('2010-07-01')"
                                          << "\"STATIONS_P\".\"STATION\"";
    QTest::newRow("sample without visit") << "INSERT INTO SAMPLES_PL (DEPTH_0) VALUES (0)"
                                          << "\"SAMPLES_PL\".\"STATION\"";
    // MAX(ID) links to the sample the test body writes, so only the missing TAXON can cause the
    // refusal.
    QTest::newRow("count without taxon") << "INSERT INTO PLANKTON (SAMPLE) SELECT MAX(ID) FROM SAMPLES_PL"
                                         << "\"PLANKTON\".\"TAXON\"";
    // Names the count and parent taxon, so the NOT NULL on TAXON is the only rule broken.
    QTest::newRow("detail without taxon")
        << "INSERT INTO DETAILS_PL (PARENT, PARENT_TAXON) SELECT MAX(ID), 902 FROM PLANKTON"
        << "\"DETAILS_PL\".\"TAXON\"";
    QTest::newRow("benthos sample without date") << "INSERT INTO SAMPLES_BE (STATION) VALUES (5)"
                                                 << "\"SAMPLES_BE\".\"DATE\"";
    QTest::newRow("benthos count without taxon")
        << "INSERT INTO BENTHOS (SAMPLE) SELECT MAX(ID) FROM SAMPLES_BE"
        << "\"BENTHOS\".\"TAXON\"";
    // LAT_MIN alone is left out.
    QTest::newRow("coordinates without minutes")
        << "INSERT INTO COORDINATES (STATION, LAT_DEG, LON_DEG, LON_MIN) VALUES (200, 45, 60, 0)"
        << "\"COORDINATES\".\"LAT_MIN\"";
    // Links
    QTest::newRow("sample of unknown visit") << "INSERT INTO SAMPLES_PL (STATION) VALUES (-1)"
                                             << "FK_SAMPLES_PL_STATION";
    // 32000 is within 16 bits but matches no seeded plankton taxon, so only the foreign key
    // applies.
    QTest::newRow("count of unknown taxon")
        << "INSERT INTO PLANKTON (SAMPLE, TAXON) SELECT MAX(ID), 32000 FROM SAMPLES_PL"
        << "FK_PLANKTON_TAXON";
    QTest::newRow("count of unknown sample") << "INSERT INTO PLANKTON (SAMPLE, TAXON) VALUES (-1, 902)"
                                             << "FK_PLANKTON_SAMPLE";
    QTest::newRow("detail of unknown count") << "INSERT INTO DETAILS_PL (PARENT, PARENT_TAXON, TAXON) "
                                                "VALUES (-1, 900, 30001)"
                                             << "FK_DETAILS_PL_PARENT";
    QTest::newRow("benthos count of unknown taxon")
        << "INSERT INTO BENTHOS (SAMPLE, TAXON) SELECT MAX(ID), 32000 FROM SAMPLES_BE"
        << "FK_BENTHOS_TAXON";
    QTest::newRow("unknown sediment") << "INSERT INTO SAMPLES_BE (STATION, \"DATE\", SEDIMENTS) "
                                         "VALUES (5, '2010-07-01', 999)"
                                      << "FK_SAMPLES_BE_SEDIMENTS";
    QTest::newRow("unknown sampler") << "INSERT INTO SAMPLES_BE (STATION, \"DATE\", SAMPLER) "
                                        "VALUES (5, '2010-07-01', 999)"
                                     << "FK_SAMPLES_BE_SAMPLER";
    // Keys that other tables hold in 16 bits, and value ranges
    QTest::newRow("sample key over 16 bits") << "INSERT INTO SAMPLES_PL (ID, STATION) "
                                                "SELECT 32768, MAX(ID) FROM STATIONS_P"
                                             << "CHK_SAMPLES_PL_ID";
    QTest::newRow("taxon key over 16 bits") << "INSERT INTO TAXONS_P (ID, TAXON) VALUES (40000, 'x')"
                                            << "CHK_TAXONS_P_ID";
    QTest::newRow("benthos taxon key over 16 bits")
        << "INSERT INTO TAXONS_B (ID, CATEGORY, TAXON) VALUES (40000, 1, 'x')"
        << "CHK_TAXONS_B_ID";
    // LAT_MIN 60 is the only value out of range; LON_MIN is 0.
    QTest::newRow("minutes over 59")
        << "INSERT INTO COORDINATES (STATION, LAT_DEG, LAT_MIN, LON_DEG, LON_MIN) "
           "VALUES (200, 45, 60, 60, 0)"
        << "CHK_COORDINATES_MIN";
}

// refuses returns false when the database rejects for another rule, so each row passes only if its
// own constraint is named.
void SchemaTest::refusedRows()
{
    QFETCH(QString, statement);
    QFETCH(QString, refusedBy);
    // One row in each table that the statements link to.
    addCount(addSample(addVisit(5, QString())), plainTaxon);
    sql().exec(QStringLiteral("INSERT INTO SAMPLES_BE (STATION, \"DATE\") VALUES (5, '2010-07-01')"));
    // On failure the message shows the database's error, or "the statement was accepted".
    QVERIFY2(sql().refuses(statement, refusedBy), qPrintable(sql().lastError()));
}

// Six characters is the width of the VARCHAR(6) cast below: 9999.9 fits, while 10000.0 would need
// seven.
void SchemaTest::depthsFitSixCharacters_data()
{
    QTest::addColumn<QVariant>("depth");
    QTest::addColumn<QString>("text"); // empty: refused

    QTest::newRow("zero") << QVariant(0.0) << "0.0";
    QTest::newRow("one decimal") << QVariant(12.5) << "12.5";
    // 2.46 is expected to read back rounded to one decimal, as 2.5.
    QTest::newRow("rounded to one decimal") << QVariant(2.46) << "2.5";
    QTest::newRow("deepest allowed") << QVariant(9999.9) << "9999.9";
    QTest::newRow("too deep") << QVariant(10000.0) << "";
    QTest::newRow("negative") << QVariant(-1.0) << "";
}

void SchemaTest::depthsFitSixCharacters()
{
    QFETCH(QVariant, depth);
    QFETCH(QString, text);

    const int visit = addVisit(5, QString());
    const QString insert =
        QStringLiteral("INSERT INTO SAMPLES_PL (STATION, DEPTH_0, DEPTH_1) VALUES (?, ?, ?) "
                       "RETURNING ID");
    // The refused cases test each of the three depth columns on its own, with 0.0 in the other
    // depth so only the column named can cause the refusal.
    if (text.isEmpty()) {
        QVERIFY2(sql().refuses(insert, QStringLiteral("\"SAMPLES_PL\".\"DEPTH_0\""), {visit, depth, 0.0}),
                 qPrintable(sql().lastError()));
        QVERIFY2(sql().refuses(insert, QStringLiteral("\"SAMPLES_PL\".\"DEPTH_1\""), {visit, 0.0, depth}),
                 qPrintable(sql().lastError()));
        // The visit's depth has the same limit, checked through an update of the visit written
        // above.
        QVERIFY2(sql().refuses(QStringLiteral("UPDATE STATIONS_P SET DEPTH = ? WHERE ID = ?"),
                               QStringLiteral("\"STATIONS_P\".\"DEPTH\""), {depth, visit}),
                 qPrintable(sql().lastError()));
        return;
    }
    // Writes the same depth to both columns, so both casts must give the expected text.
    const int id = sql().exec(insert, {visit, depth, depth})->at(0).toInt();
    // The conversion of the report by stations.
    const QVariantList row = sql()
                                 .rows(QStringLiteral("SELECT CAST(DEPTH_0 AS VARCHAR(6)), CAST(DEPTH_1 AS "
                                                      "VARCHAR(6)) FROM SAMPLES_PL WHERE ID = ?"),
                                       {id})
                                 .value(0);
    QCOMPARE(row.value(0).toString(), text);
    QCOMPARE(row.value(1).toString(), text);
}

void SchemaTest::deletingVisitOrLayerWithDependentsIsRefused()
{
    const int visit = addVisit(5, QString());
    const int top = addSample(visit);
    const int sub = addSample(visit, top);

    // A visit with samples is refused by the samples' foreign key rather than deleting them.
    QVERIFY2(sql().refuses(QStringLiteral("DELETE FROM STATIONS_P WHERE ID = ?"),
                           QStringLiteral("FK_SAMPLES_PL_STATION"), {visit}),
             qPrintable(sql().lastError()));
    // A top-level sample with a sub-layer is refused in the same way through PARENT.
    QVERIFY2(sql().refuses(QStringLiteral("DELETE FROM SAMPLES_PL WHERE ID = ?"),
                           QStringLiteral("FK_SAMPLES_PL_PARENT"), {top}),
             qPrintable(sql().lastError()));

    // Once emptied, both go.
    sql().exec(QStringLiteral("DELETE FROM SAMPLES_PL WHERE ID = ?"), {sub});
    sql().exec(QStringLiteral("DELETE FROM SAMPLES_PL WHERE ID = ?"), {top});
    sql().exec(QStringLiteral("DELETE FROM STATIONS_P WHERE ID = ?"), {visit});
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM STATIONS_P WHERE ID = ?"), {visit}).toInt(), 0);

    // Reference rows in use stay.
    QVERIFY2(sql().refuses(QStringLiteral("DELETE FROM TAXONS_P WHERE ID = ?"),
                           QStringLiteral("FK_TAXONS_P_PARENT"), {taxonWithStages}),
             qPrintable(sql().lastError()));
}

void SchemaTest::deletingSampleTakesItsCountsAndDetails()
{
    const int visit = addVisit(5, QString());
    const int sample = addSample(visit);
    // A second sample whose count must survive the cascade.
    const int keep = addSample(visit);
    const int count = addCount(sample, taxonWithStages);
    const int kept = addCount(keep, taxonWithStages);
    // taxonWithStages has three sub-taxa, so the new count starts with three detail rows.
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = ?"), {count}).toInt(),
             3);

    // A count takes its details.
    const int single = addCount(sample, otherTaxonWithStages);
    // otherTaxonWithStages has one sub-taxon, so one detail goes with the count.
    sql().exec(QStringLiteral("DELETE FROM PLANKTON WHERE ID = ?"), {single});
    QCOMPARE(
        sql().value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = ?"), {single}).toInt(), 0);

    // A sample takes its counts and their details.
    sql().exec(QStringLiteral("DELETE FROM SAMPLES_PL WHERE ID = ?"), {sample});
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM PLANKTON WHERE SAMPLE = ?"), {sample}).toInt(),
             0);
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = ?"), {count}).toInt(),
             0);
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = ?"), {kept}).toInt(),
             3);
}

void SchemaTest::deletingBenthosSampleTakesItsCounts()
{
    const int sample = sql()
                           .exec(QStringLiteral("INSERT INTO SAMPLES_BE (STATION, \"DATE\") "
                                                "VALUES (5, '2010-07-01') RETURNING ID"))
                           ->at(0)
                           .toInt();
    // Benthos taxa 1 and 2, written directly without helpers.
    sql().exec(QStringLiteral("INSERT INTO BENTHOS (SAMPLE, TAXON, ABUNDANCE) VALUES (?, 1, 10)"), {sample});
    sql().exec(QStringLiteral("INSERT INTO BENTHOS (SAMPLE, TAXON, ABUNDANCE) VALUES (?, 2, 20)"), {sample});
    sql().exec(QStringLiteral("DELETE FROM SAMPLES_BE WHERE ID = ?"), {sample});
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM BENTHOS WHERE SAMPLE = ?"), {sample}).toInt(),
             0);
}

// The visit and benthos sample dates fall inside both the season and the year windows, yet
// deleting those rows must leave them.
void SchemaTest::deletingSeasonOrYearKeepsItsRows()
{
    const int season =
        sql()
            .exec(QStringLiteral("INSERT INTO SEASONS (\"YEAR\", FROM_DATE, TILL_DATE) "
                                 "VALUES (2010, '2010-07-01', '2010-08-31') RETURNING SEASON_ID"))
            ->at(0)
            .toInt();
    const int year = sql()
                         .exec(QStringLiteral("INSERT INTO YEARS (\"YEAR\", FROM_DATE, TILL_DATE) "
                                              "VALUES (2010, '2010-01-01', '2010-12-31') RETURNING ID"))
                         ->at(0)
                         .toInt();
    const int visit = addVisit(5, QString());
    sql().exec(QStringLiteral("INSERT INTO SAMPLES_BE (STATION, \"DATE\") VALUES (5, '2010-07-15')"));
    // The benthos count before the deletes, to compare against afterwards.
    const int benthos = sql().value(QStringLiteral("SELECT COUNT(*) FROM SAMPLES_BE")).toInt();

    sql().exec(QStringLiteral("DELETE FROM SEASONS WHERE SEASON_ID = ?"), {season});
    sql().exec(QStringLiteral("DELETE FROM YEARS WHERE ID = ?"), {year});
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM STATIONS_P WHERE ID = ?"), {visit}).toInt(), 1);
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM SAMPLES_BE")).toInt(), benthos);
}

void SchemaTest::subLayerHangsUnderTopLevelSampleOfSameVisit()
{
    const int visit = addVisit(5, QString());
    const int otherVisit = addVisit(6, QString());
    const int top = addSample(visit);
    const int sub = addSample(visit, top);
    const int secondTop = addSample(visit);
    const int otherTop = addSample(otherVisit);
    const QString insert = QStringLiteral("INSERT INTO SAMPLES_PL (STATION, PARENT) VALUES (?, ?)");
    const QString move = QStringLiteral("UPDATE SAMPLES_PL SET PARENT = ? WHERE ID = ?");

    // The text the database's error is expected to contain for every placement rule except one.
    const QString sameVisit = QStringLiteral("top-level sample of the same visit");
    // another visit's sample
    QVERIFY2(sql().refuses(insert, sameVisit, {visit, otherTop}), qPrintable(sql().lastError()));
    // a third level
    QVERIFY2(sql().refuses(insert, sameVisit, {visit, sub}), qPrintable(sql().lastError()));
    // a sample with sub-layers below another
    QVERIFY2(sql().refuses(move, QStringLiteral("cannot become a sub-layer"), {secondTop, top}),
             qPrintable(sql().lastError()));
    // its own parent
    QVERIFY2(sql().refuses(move, sameVisit, {otherTop, otherTop}), qPrintable(sql().lastError()));

    // A second sub-layer under the same top-level sample is allowed; the refused statements above
    // left the transaction usable.
    QVERIFY2(sql().accepts(insert, {visit, top}), qPrintable(sql().lastError()));
    // secondTop has no sub-layers, so it may move under top.
    QVERIFY2(sql().accepts(move, {top, secondTop}), qPrintable(sql().lastError()));
}

void SchemaTest::newCountGetsOneEmptyRowPerSubTaxon()
{
    const int sample = addSample(addVisit(5, QString()));
    // The count is written with totals 100 and 2 before any detail holds a value.
    const int count = addCount(sample, taxonWithStages, 100.0, 2.0);
    const QList<QVariantList> details =
        sql().rows(QStringLiteral("SELECT PARENT_TAXON, TAXON, ABUNDANCE, BIOMASS FROM DETAILS_PL "
                                  "WHERE PARENT = ? ORDER BY ID"),
                   {count});
    // One row per sub-taxon, ordered by ID in stage key order, each with NULL values.
    QCOMPARE(details.size(), 3);
    const int stages[] = {stage1, stage2, stage3};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(details[i].value(0).toInt(), taxonWithStages);
        QCOMPARE(details[i].value(1).toInt(), stages[i]);
        QVERIFY(details[i].value(2).isNull());
        QVERIFY(details[i].value(3).isNull());
    }
    // Empty details leave the count's own values alone.
    QCOMPARE(countTotals(count), (QVariantList{100.0, 2.0}));

    // plainTaxon has no sub-taxa, so no details are added.
    const int plain = addCount(sample, plainTaxon, 5.0, 0.5);
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = ?"), {plain}).toInt(),
             0);
}

void SchemaTest::countTotalsFollowTheirDetails()
{
    const int sample = addSample(addVisit(5, QString()));
    const int count = addCount(sample, taxonWithStages, 100.0, 2.0);

    // Abundance 10 replaces 100, but biomass stays 2.0 because no detail has a biomass yet.
    setDetail(count, stage1, 10.0, QVariant());
    QCOMPARE(countTotals(count), (QVariantList{10.0, 2.0})); // no biomass among the details yet
    // Abundance 10 + 30 = 40; biomass is 0.75, the only non-NULL detail biomass.
    setDetail(count, stage2, 30.0, 0.75);
    QCOMPARE(countTotals(count), (QVariantList{40.0, 0.75}));

    // A sub-taxon count added by hand counts too.
    sql().exec(QStringLiteral("INSERT INTO DETAILS_PL (PARENT, PARENT_TAXON, TAXON, ABUNDANCE, BIOMASS) "
                              "VALUES (?, ?, ?, 5, 0.25)"),
               {count, taxonWithStages, stage3});
    QCOMPARE(countTotals(count), (QVariantList{45.0, 1.0}));

    // Writing the count directly while its details hold values: the details win.
    sql().exec(QStringLiteral("UPDATE PLANKTON SET ABUNDANCE = 999, BIOMASS = 999 WHERE ID = ?"), {count});
    QCOMPARE(countTotals(count), (QVariantList{45.0, 1.0}));

    // With stage2's row gone: abundance 10 + 5 = 15, biomass only 0.25.
    sql().exec(QStringLiteral("DELETE FROM DETAILS_PL WHERE PARENT = ? AND TAXON = ? AND ABUNDANCE = 30"),
               {count, stage2});
    QCOMPARE(countTotals(count), (QVariantList{15.0, 0.25}));
}

void SchemaTest::changingTaxonKeepsEarlierDetails()
{
    const int sample = addSample(addVisit(5, QString()));
    const int count = addCount(sample, taxonWithStages);
    setDetail(count, stage1, 10.0, 1.0);
    setDetail(count, stage2, 20.0, 2.0);
    // Both totals derived: 10 + 20 = 30 and 1 + 2 = 3.
    QCOMPARE(countTotals(count), (QVariantList{30.0, 3.0}));

    const QString countDetails =
        QStringLiteral("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = ? AND PARENT_TAXON = ?");
    const QString setCount =
        QStringLiteral("UPDATE PLANKTON SET TAXON = ?, ABUNDANCE = ?, BIOMASS = ? WHERE ID = ?");

    // The new taxon brings its own empty rows; the old ones stay under the old taxon.
    sql().exec(setCount, {otherTaxonWithStages, 7.0, 0.5, count});
    QCOMPARE(sql().value(countDetails, {count, taxonWithStages}).toInt(), 3);
    QCOMPARE(sql().value(countDetails, {count, otherTaxonWithStages}).toInt(), 1);
    QCOMPARE(countTotals(count), (QVariantList{7.0, 0.5}));

    // Set back: the earlier details count again, and no rows are added twice.
    sql().exec(setCount, {taxonWithStages, 7.0, 0.5, count});
    QCOMPARE(sql().value(countDetails, {count, taxonWithStages}).toInt(), 3);
    QCOMPARE(countTotals(count), (QVariantList{30.0, 3.0}));

    // A taxon without sub-taxa adds nothing.
    sql().exec(setCount, {plainTaxon, 1.0, 0.1, count});
    QCOMPARE(sql().value(QStringLiteral("SELECT COUNT(*) FROM DETAILS_PL WHERE PARENT = ?"), {count}).toInt(),
             4);
    QCOMPARE(countTotals(count), (QVariantList{1.0, 0.1}));
}

void SchemaTest::chartPlanktonProcedure()
{
    const int visit = addVisit(5, QString());
    const int sample = addSample(visit);
    const int other = addSample(visit);
    // Two counts in Copepoda (one derived from its details), one in Rotifera with an empty
    // biomass, one whose taxon has no category; a count in another sample stays out.
    const int derived = addCount(sample, taxonWithStages);
    // Filling stage1 makes the derived count's totals 50 and 1.5.
    setDetail(derived, stage1, 50.0, 1.5);
    addCount(sample, copepod, 100.0, 2.0);
    addCount(sample, otherTaxonWithStages, 20.0, QVariant());
    addCount(sample, plainTaxon, 3.0, 0.25);
    // A large count in the other sample, which must not appear in the sums.
    addCount(other, copepod, 1000.0, 1000.0);

    const QList<QVariantList> rows =
        sql().rows(QStringLiteral("SELECT * FROM CHART_PL_PROCEDURE(?)"), {sample});
    // Copepoda: 50 + 100 = 150 and 1.5 + 2.0 = 3.5; Rotifera's NULL biomass is expected as 0.0;
    // plainTaxon falls under Unclassified.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], (QVariantList{QStringLiteral("Copepoda"), 150.0, 3.5}));
    QCOMPARE(rows[1], (QVariantList{QStringLiteral("Rotifera"), 20.0, 0.0}));
    QCOMPARE(rows[2], (QVariantList{QStringLiteral("Unclassified"), 3.0, 0.25}));

    const int empty = addSample(visit);
    // A sample with no counts is expected to give no rows, not rows of zeros.
    QVERIFY(sql().rows(QStringLiteral("SELECT * FROM CHART_PL_PROCEDURE(?)"), {empty}).isEmpty());
}

void SchemaTest::chartBenthosProcedure()
{
    const QString insertSample = QStringLiteral("INSERT INTO SAMPLES_BE (STATION, \"DATE\") "
                                                "VALUES (5, '2010-07-01') RETURNING ID");
    // Two samples; counts in the second must stay out of the first's chart.
    const int sample = sql().exec(insertSample)->at(0).toInt();
    const int other = sql().exec(insertSample)->at(0).toInt();
    const QString count = QStringLiteral("INSERT INTO BENTHOS (SAMPLE, TAXON, ABUNDANCE, BIOMASS) "
                                         "VALUES (?, ?, ?, ?)");
    sql().exec(count, {sample, 904, 4.0, 0.5}); // an unknown code
    sql().exec(count, {sample, 903, 10.0, 2.0});
    sql().exec(count, {sample, 901, 40.0, 0.125});
    sql().exec(count, {sample, 902, 60.0, 0.25});
    sql().exec(count, {other, 903, 500.0, 500.0});

    const QList<QVariantList> rows =
        sql().rows(QStringLiteral("SELECT CATEGORY, SUM_A, SUM_B FROM CHART_BE_PROCEDURE(?)"), {sample});
    // Oligochaeta is 901 plus 902: 40 + 60 = 100 and 0.125 + 0.25 = 0.375; Mollusca is 903 alone,
    // and category 9 appears under its number.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], (QVariantList{QStringLiteral("Oligochaeta"), 100.0, 0.375}));
    QCOMPARE(rows[1], (QVariantList{QStringLiteral("Mollusca"), 10.0, 2.0}));
    QCOMPARE(rows[2], (QVariantList{QStringLiteral("Category 9"), 4.0, 0.5}));
}

// Runs the suite with a QCoreApplication only; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(SchemaTest)
#include "tst_schema.moc"
