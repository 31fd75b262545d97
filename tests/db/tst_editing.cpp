// Storing rows on the real schema: new rows with links, defaults and generator keys, the
// required check, failures that keep the user's values, the row lock, refreshes that find
// no row, deletes and their rules.
#include "DbFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <db/Error.h>
#include <fb/Error.h>

namespace {

// Station dates 10, 15 and 20 July all fall in season 1 (July 1 to August 31), and none in season
// 2. Station 1 has sample 1, which has plankton row 1. The tests expect the first generated
// station key after the restart to be 100.
const char* const Rows = R"(
INSERT INTO SEASONS (SEASON_ID, "YEAR", FROM_DATE, TILL_DATE, SEASON) VALUES (1, 2020, '2020-07-01', '2020-08-31', 1);
INSERT INTO SEASONS (SEASON_ID, "YEAR", FROM_DATE, TILL_DATE, SEASON) VALUES (2, 2020, '2020-09-01', '2020-09-30', 2);
INSERT INTO TAXONS_P (ID, PARENT, CATEGORY1, CATEGORY2, TAXON) VALUES (1, NULL, 1, 1, 'Calanus');
INSERT INTO TAXONS_P (ID, PARENT, CATEGORY1, CATEGORY2, TAXON) VALUES (2, NULL, 1, 1, 'Acartia');
INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, "DATE", DEPTH) VALUES (1, 7, '', '2020-07-10', 12.5);
INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, "DATE", DEPTH) VALUES (2, 12, 'a', '2020-07-15', 30);
INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, "DATE", DEPTH) VALUES (3, 14, '', '2020-07-20', 8);
INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, DEPTH_1) VALUES (1, 1, NULL, 0, 10);
INSERT INTO PLANKTON (ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS) VALUES (1, 1, 2, 5, 0.5);
INSERT INTO YEARS (ID, "YEAR", FROM_DATE, TILL_DATE) VALUES (1, 2020, '2020-01-01', '2020-12-31');
ALTER SEQUENCE GEN_STATIONS_P_ID RESTART WITH 99;
ALTER SEQUENCE GEN_PLANKTON_ID RESTART WITH 99;
ALTER SEQUENCE GEN_SAMPLES_BE_ID RESTART WITH 99;
ALTER SEQUENCE GEN_SEASONS_ID RESTART WITH 99;
)";

} // namespace

// Every test shares one database that is made once. A test that changes stored rows puts them back
// before it ends. Datasets made by the helpers are recorded in m_made, and cleanup() deletes them
// and rolls back the write transaction.
class EditingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void newVisitShowsStoredRow();
    void requiredFieldsNamedByLabel();
    void failingInsertKeepsValuesAndSpendsKey();
    void rowLock();
    void lockHeldElsewhereRefusesEdit();
    void changeOfARowAnotherUserDeletedIsRefused();
    void refreshFindingNoRow_data();
    void refreshFindingNoRow();
    void postOutsideTheMasterWindow();
    void declaredDefaults();
    void deleteRules();
    void beforeRulesAbandonSilently();

private:
    db::DataSet* seasons();
    db::DataSet* stations(db::DataSet* seasons, db::Options options);
    db::DataSet* plankton();

    std::unique_ptr<DbFixture> m_db;
    std::vector<db::DataSet*> m_made;
};

void EditingTest::initTestCase()
{
    // The COMMIT between the schema and the rows ends the schema's work before the inserts run.
    m_db = std::make_unique<DbFixture>(DbFixture::schemaScript() + QStringLiteral("\nCOMMIT;\n") +
                                       QString::fromUtf8(Rows));
}

void EditingTest::cleanupTestCase()
{
    m_db.reset();
}

void EditingTest::cleanup()
{
    // Deleting in reverse order of making removes a detail before the master made ahead of it, as
    // in plankton(). The data sources belong to the fixture and aren't deleted here.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        delete *it;
    m_made.clear();
    // Whatever a test left uncommitted (row locks) ends here.
    if (m_db->write.isActive())
        m_db->write.rollback();
}

db::DataSet* EditingTest::seasons()
{
    db::DataSet* ds =
        m_db->dataSet(QStringLiteral("dtsSeasons"),
                      QStringLiteral("SELECT SEASON_ID, \"YEAR\", FROM_DATE, TILL_DATE, SEASON FROM SEASONS "
                                     "ORDER BY SEASON_ID"));
    // Both the update and the refresh match on SEASON_ID and SEASON through their OLD_ values, and
    // the update never changes SEASON.
    ds->setUpdateSql(
        QStringLiteral("UPDATE SEASONS SET \"YEAR\" = :\"YEAR\", FROM_DATE = :FROM_DATE, TILL_DATE = "
                       ":TILL_DATE WHERE SEASON_ID = :OLD_SEASON_ID and SEASON = :OLD_SEASON"));
    ds->setRefreshSql(
        QStringLiteral("SELECT SEASON_ID, \"YEAR\", FROM_DATE, TILL_DATE, SEASON FROM SEASONS WHERE "
                       "SEASONS.SEASON_ID = :OLD_SEASON_ID and SEASONS.SEASON = :OLD_SEASON"));
    ds->setAutoCommit(true);
    ds->setOptions(db::Option::FetchAll);
    m_made.push_back(ds);
    return ds;
}

db::DataSet* EditingTest::stations(db::DataSet* seasons, db::Options options)
{
    const QString columns =
        QStringLiteral("SELECT ID, STATION, ST_CHAR, STATION_NAME, \"DATE\", DEPTH FROM STATIONS_P ");
    // Detail of the seasons dataset: FROM_DATE and TILL_DATE come from the current season, so only
    // that season's window of stations is read.
    db::DataSet* ds = m_db->dataSet(
        QStringLiteral("dtsStations"),
        columns + QStringLiteral("WHERE \"DATE\" BETWEEN :FROM_DATE AND :TILL_DATE ORDER BY 2, 3 "
                                 "NULLS FIRST, 5"));
    // The insert stores the :FROM_DATE parameter rather than the DATE field, so a new row gets the
    // season's first day whatever was typed. The update below stores the field instead.
    // newVisitShowsStoredRow checks both.
    ds->setInsertSql(
        QStringLiteral("INSERT INTO STATIONS_P(ID, STATION, ST_CHAR, \"DATE\", DEPTH) VALUES(:ID, "
                       ":STATION, :ST_CHAR, :FROM_DATE, :DEPTH)"));
    ds->setUpdateSql(
        QStringLiteral("UPDATE STATIONS_P SET STATION = :STATION, ST_CHAR = :ST_CHAR, \"DATE\" = "
                       ":\"DATE\", DEPTH = :DEPTH WHERE ID = :OLD_ID"));
    ds->setDeleteSql(QStringLiteral("DELETE FROM STATIONS_P WHERE ID = :OLD_ID"));
    // The refresh keeps the window condition, so it finds no row for a station that was deleted or
    // moved out of the season's dates.
    ds->setRefreshSql(columns + QStringLiteral("WHERE( \"DATE\" BETWEEN :FROM_DATE AND :TILL_DATE ) and ( "
                                               "STATIONS_P.ID = :OLD_ID )"));
    ds->setAutoCommit(true);
    ds->setGenerator(QStringLiteral("ID"), QStringLiteral("GEN_STATIONS_P_ID"));
    // A new row's DATE starts as the master's FROM_DATE, as the first checks after insert() show.
    ds->setParamsToFieldsLinks({QStringLiteral("DATE=FROM_DATE")});
    ds->setOptions(options);
    ds->setPrepareOptions(db::PrepareOption::SetReadOnlyFields | db::PrepareOption::SqlInt64ToBcd);
    ds->setDetailConditions(db::DetailCondition::ForceOpen);
    if (seasons)
        ds->setMasterSource(m_db->source(seasons));
    // The fields are declared by hand. DEPTH shows "1234.5" as "1,234.5 m" through the display
    // format and "1234.5" through the edit format.
    ds->addField(QStringLiteral("ID"), db::FieldType::Integer);
    ds->addField(QStringLiteral("STATION"), db::FieldType::SmallInt);
    ds->addField(QStringLiteral("ST_CHAR"), db::FieldType::String, 1);
    db::Field* name = ds->addField(QStringLiteral("STATION_NAME"), db::FieldType::String, 7);
    name->setDisplayLabel(QStringLiteral("Station"));
    name->setEmptyStringAsNull(true);
    db::Field* date = ds->addField(QStringLiteral("DATE"), db::FieldType::Date);
    date->setDisplayLabel(QStringLiteral("Date"));
    date->setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
    db::Field* depth = ds->addField(QStringLiteral("DEPTH"), db::FieldType::Float);
    depth->setDisplayLabel(QStringLiteral("Depth"));
    depth->setDisplayFormat(QStringLiteral("#,##0.0 m"));
    depth->setEditFormat(QStringLiteral("0.0"));
    m_made.push_back(ds);
    return ds;
}

db::DataSet* EditingTest::plankton()
{
    const QString columns = QStringLiteral("SELECT ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS FROM PLANKTON ");
    // A master of exactly one row, sample 1, so every plankton row here belongs to that sample.
    db::DataSet* samples = m_db->dataSet(QStringLiteral("dtsSamples1"),
                                         QStringLiteral("SELECT ID FROM SAMPLES_PL WHERE ID = 1"));
    m_made.push_back(samples);
    db::DataSet* ds = m_db->dataSet(QStringLiteral("dtsPlankton"),
                                    columns + QStringLiteral("WHERE SAMPLE = :ID ORDER BY 3"));
    ds->setMasterSource(m_db->source(samples));
    ds->setDetailConditions(db::DetailCondition::ForceOpen);
    // :MAS_ID is the master's ID, so SAMPLE is stored from the sample rather than from the SAMPLE
    // field.
    ds->setInsertSql(
        QStringLiteral("INSERT INTO PLANKTON(ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS) VALUES(:ID, :MAS_ID, "
                       ":TAXON, :ABUNDANCE, :BIOMASS)"));
    ds->setUpdateSql(
        QStringLiteral("UPDATE PLANKTON SET TAXON = :TAXON, ABUNDANCE = :ABUNDANCE, BIOMASS = :BIOMASS "
                       "WHERE ID = :OLD_ID"));
    ds->setDeleteSql(QStringLiteral("DELETE FROM PLANKTON WHERE ID = :OLD_ID"));
    ds->setRefreshSql(columns + QStringLiteral("WHERE( SAMPLE = :ID ) and ( PLANKTON.ID = :OLD_ID )"));
    ds->setAutoCommit(true);
    ds->setGenerator(QStringLiteral("ID"), QStringLiteral("GEN_PLANKTON_ID"));
    // SAMPLE starts as the master's ID on insert; requiredFieldsNamedByLabel expects 1.
    ds->setParamsToFieldsLinks({QStringLiteral("SAMPLE=ID")});
    ds->setOptions(db::Option::RefreshDeletedRecord);
    ds->setPrepareOptions(db::PrepareOption::SetRequiredFields | db::PrepareOption::SqlInt64ToBcd);
    ds->addField(QStringLiteral("ID"), db::FieldType::Integer);
    ds->addField(QStringLiteral("SAMPLE"), db::FieldType::SmallInt);
    ds->addField(QStringLiteral("TAXON"), db::FieldType::SmallInt)->setDisplayLabel(QStringLiteral("Taxon"));
    for (const char* name : {"ABUNDANCE", "BIOMASS"}) {
        db::Field* f = ds->addField(QString::fromLatin1(name), db::FieldType::Float);
        f->setDisplayFormat(QStringLiteral("0.###"));
        f->setDefaultExpression(QStringLiteral("0"));
    }
    m_made.push_back(ds);
    return ds;
}

void EditingTest::newVisitShowsStoredRow()
{
    db::DataSet* s = seasons();
    db::DataSet* st = stations(s, db::Option::RefreshDeletedRecord | db::Option::ProtectedEdit);
    s->open();
    // All three seeded stations lie in season 1's window.
    QCOMPARE(st->recordCount(), 3);
    QVERIFY(st->insert());
    QCOMPARE(st->state(), db::DataSetState::Insert);
    QCOMPARE(st->field(QStringLiteral("DATE"))->displayText(), QStringLiteral("01.07.2020")); // the link
    QVERIFY(st->field(QStringLiteral("ID"))->isNull()); // the generator fills it at post
    st->field(QStringLiteral("STATION"))->setText(QStringLiteral("7"));
    st->field(QStringLiteral("ST_CHAR"))->setText(QStringLiteral("b"));
    st->field(QStringLiteral("DATE"))->setText(QStringLiteral("15.07.2020"));
    st->field(QStringLiteral("DEPTH"))->setText(QStringLiteral("1234.5"));
    QVERIFY(st->field(QStringLiteral("STATION_NAME"))->isNull());
    QVERIFY(st->post());
    QCOMPARE(st->state(), db::DataSetState::Browse);
    // The first key the generator gives after the sequence was restarted at 99.
    QCOMPARE(st->field(QStringLiteral("ID"))->asInteger(), 100);
    // Read back: the name the database made, and the season's first day that the insert stored.
    QCOMPARE(st->field(QStringLiteral("STATION_NAME"))->displayText(), QStringLiteral("7b"));
    QCOMPARE(st->field(QStringLiteral("DATE"))->displayText(), QStringLiteral("01.07.2020"));
    QCOMPARE(st->field(QStringLiteral("DEPTH"))->displayText(), QStringLiteral("1,234.5 m"));
    QCOMPARE(st->field(QStringLiteral("DEPTH"))->editText(), QStringLiteral("1234.5"));
    // Committed: another user sees it.
    fb::Attachment other = m_db->attachOther();
    QCOMPARE(DbFixture::execOn(other, QStringLiteral("SELECT STATION_NAME FROM STATIONS_P WHERE ID = 100")),
             QVariant(QStringLiteral("7b")));
    other.detach();
    // Editing the date afterwards stores the date typed.
    QVERIFY(st->edit());
    // An edit goes through the update, which stores the DATE field itself.
    st->field(QStringLiteral("DATE"))->setText(QStringLiteral("15.07.2020"));
    QVERIFY(st->post());
    QCOMPARE(st->field(QStringLiteral("DATE"))->displayText(), QStringLiteral("15.07.2020"));
    // Removes the row so that the other tests see the seeded stations only.
    m_db->exec(QStringLiteral("DELETE FROM STATIONS_P WHERE ID = 100"));
}

void EditingTest::requiredFieldsNamedByLabel()
{
    db::DataSet* p = plankton();
    p->master()->open();
    QVERIFY(p->insert());
    QCOMPARE(p->field(QStringLiteral("SAMPLE"))->asInteger(), 1);
    try {
        p->post();
        QFAIL("a count without a taxon was stored");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'Taxon' must have a value"));
    }
    QCOMPARE(p->state(), db::DataSetState::Insert);
    // The required check runs before the key is drawn, so no sequence value is spent.
    QVERIFY(p->field(QStringLiteral("ID"))->isNull()); // refused before the generator was asked
    QVERIFY(p->field(QStringLiteral("TAXON"))->isRequired());
    QVERIFY(!p->field(QStringLiteral("ABUNDANCE"))->isRequired());
    // A field without a label is named by its column.
    p->field(QStringLiteral("TAXON"))->setText(QStringLiteral("1"));
    // SAMPLE has no display label, so the message names it by its column.
    p->field(QStringLiteral("SAMPLE"))->clear();
    QVERIFY_THROWS_EXCEPTION(db::Error, p->post());
    // The post is repeated only to read the message of the same failure.
    try {
        p->post();
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'SAMPLE' must have a value"));
    }
    p->cancel();
    // Cancelling drops the unstored row and leaves the one seeded plankton row.
    QCOMPARE(p->recordCount(), 1);
}

void EditingTest::failingInsertKeepsValuesAndSpendsKey()
{
    db::DataSet* p = plankton();
    p->master()->open();
    const int before = m_db->exec(QStringLiteral("SELECT COUNT(*) FROM PLANKTON")).toInt();
    // GEN_ID with step 0 reads the sequence without advancing it, over a connection of its own.
    const qlonglong generatorBefore =
        m_db->exec(QStringLiteral("SELECT GEN_ID(GEN_PLANKTON_ID, 0) FROM RDB$DATABASE")).toLongLong();
    QVERIFY(p->insert());
    QCOMPARE(p->field(QStringLiteral("ABUNDANCE"))->displayText(), QStringLiteral("0"));
    // Taxon 99 isn't in TAXONS_P, so the database's foreign key refuses the insert and the error
    // comes from the fb layer.
    p->field(QStringLiteral("TAXON"))->setText(QStringLiteral("99")); // no such taxon
    p->field(QStringLiteral("BIOMASS"))->setText(QStringLiteral("2.5"));
    QString message;
    try {
        p->post();
    } catch (const fb::Error& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QStringLiteral("FK_PLANKTON_TAXON")), qPrintable(message));
    QCOMPARE(p->state(), db::DataSetState::Insert);
    QCOMPARE(p->field(QStringLiteral("TAXON"))->asInteger(), 99);
    QCOMPARE(p->field(QStringLiteral("BIOMASS"))->displayText(), QStringLiteral("2.5"));
    const int spentKey = p->field(QStringLiteral("ID"))->asInteger();
    // The key is drawn before the insert runs and stays on the row. The sequence keeps its advance
    // even though the insert failed.
    QCOMPARE(qlonglong(spentKey), generatorBefore + 1);
    QCOMPARE(m_db->exec(QStringLiteral("SELECT GEN_ID(GEN_PLANKTON_ID, 0) FROM RDB$DATABASE")).toLongLong(),
             generatorBefore + 1);
    QCOMPARE(m_db->exec(QStringLiteral("SELECT COUNT(*) FROM PLANKTON")).toInt(), before);

    // Corrected, the same row is stored with the key it already has.
    p->field(QStringLiteral("TAXON"))->setText(QStringLiteral("1"));
    QVERIFY(p->post());
    QCOMPARE(p->field(QStringLiteral("ID"))->asInteger(), spentKey);
    QCOMPARE(m_db->exec(QStringLiteral("SELECT COUNT(*) FROM PLANKTON")).toInt(), before + 1);
    QCOMPARE(m_db->exec(QStringLiteral("SELECT BIOMASS FROM PLANKTON WHERE ID = ?"), {spentKey}).toDouble(),
             2.5);
    m_db->exec(QStringLiteral("DELETE FROM PLANKTON WHERE ID = ?"), {spentKey});
}

// With ProtectedEdit, edit() locks the row in the write transaction. The other user's update
// doesn't wait, so it fails at once with a lock conflict.
void EditingTest::rowLock()
{
    db::DataSet* s = seasons();
    db::DataSet* st = stations(s, db::Option::RefreshDeletedRecord | db::Option::ProtectedEdit);
    s->open();
    QCOMPARE(st->field(QStringLiteral("ID"))->asInteger(), 1);
    fb::Attachment other = m_db->attachOther();
    auto otherUpdate = [&] {
        DbFixture::execOn(other, QStringLiteral("UPDATE STATIONS_P SET DEPTH = DEPTH WHERE ID = 1"));
    };
    QVERIFY(st->edit());
    QCOMPARE(st->field(QStringLiteral("DEPTH"))->asFloat(), 12.5); // the row keeps its values
    try {
        otherUpdate();
        QFAIL("the row under edit was not locked");
    } catch (const fb::Error& e) {
        QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
    }
    st->cancel();
    QVERIFY_THROWS_EXCEPTION(fb::Error, otherUpdate()); // cancelling doesn't end the lock
    // The next stored change of any dataset commits the write transaction, and the lock with it.
    QVERIFY(s->edit());
    s->field(QStringLiteral("YEAR"))->setText(QStringLiteral("2020"));
    QVERIFY(s->post());
    otherUpdate();
    other.detach();
}

// The other transaction's uncommitted update holds station 1, so the lock that ProtectedEdit takes
// fails without waiting and the dataset stays in Browse.
void EditingTest::lockHeldElsewhereRefusesEdit()
{
    db::DataSet* s = seasons();
    db::DataSet* st = stations(s, db::Option::ProtectedEdit);
    s->open();
    fb::Attachment other = m_db->attachOther();
    fb::Transaction tx(other, fb::TransactionOptions().setWait(false));
    fb::Statement update(other, tx, QStringLiteral("UPDATE STATIONS_P SET DEPTH = DEPTH WHERE ID = 1"));
    update.execute(tx);
    QVERIFY_THROWS_EXCEPTION(fb::Error, st->edit());
    QCOMPARE(st->state(), db::DataSetState::Browse);
    tx.rollback();
    QVERIFY(st->edit());
    // The lock taken by the second edit lasts until cleanup() rolls the write transaction back.
    st->cancel();
    other.detach();
}

void EditingTest::changeOfARowAnotherUserDeletedIsRefused()
{
    // Committed through a connection of its own; 2 August lies in season 1.
    m_db->exec(
        QStringLiteral("INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) VALUES (60, 60, '', "
                       "'2020-08-02', 1)"));
    db::DataSet* s = seasons();
    // Without ProtectedEdit, no lock is taken, so the other user's delete succeeds while the edit
    // is open.
    db::DataSet* st = stations(s, {});
    s->open();
    QVERIFY(st->locate(QStringLiteral("ID"), 60));
    QVERIFY(st->edit());
    st->field(QStringLiteral("DEPTH"))->setText(QStringLiteral("99.5"));
    m_db->exec(QStringLiteral("DELETE FROM STATIONS_P WHERE ID = 60"));
    try {
        st->post();
        QFAIL("a change that reached no row passed for stored");
    } catch (const db::Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("another user")), qPrintable(e.message()));
    }
    // The user's values stay, to be kept elsewhere or given up.
    QCOMPARE(st->state(), db::DataSetState::Edit);
    QCOMPARE(st->field(QStringLiteral("DEPTH"))->asFloat(), 99.5);
    QCOMPARE(st->field(QStringLiteral("ID"))->asInteger(), 60);
    QCOMPARE(m_db->exec(QStringLiteral("SELECT COUNT(*) FROM STATIONS_P WHERE ID = 60")).toInt(), 0);
}

void EditingTest::refreshFindingNoRow_data()
{
    QTest::addColumn<bool>("refreshDeleted");
    QTest::newRow("RefreshDeletedRecord drops the row") << true;
    QTest::newRow("otherwise the row stays") << false;
}

void EditingTest::refreshFindingNoRow()
{
    QFETCH(bool, refreshDeleted);
    db::DataSet* s = seasons();
    // Both data rows run this test and reinsert station 3 at the end.
    db::DataSet* st =
        stations(s, refreshDeleted ? db::Options(db::Option::RefreshDeletedRecord) : db::Options());
    s->open();
    // Station 14 is row ID 3.
    QVERIFY(st->locate(QStringLiteral("STATION"), 14));
    m_db->exec(QStringLiteral("DELETE FROM STATIONS_P WHERE ID = 3"));
    QSignalSpy refreshed(st, &db::DataSet::afterRefresh);
    st->refresh();
    QCOMPARE(refreshed.count(), 1);
    // The refresh finds no row. With RefreshDeletedRecord the row is dropped (3 become 2);
    // otherwise it stays.
    QCOMPARE(st->recordCount(), refreshDeleted ? 2 : 3);
    QCOMPARE(st->findRow(QStringLiteral("ID"), 3) >= 0, !refreshDeleted);
    m_db->exec(
        QStringLiteral("INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) VALUES (3, 14, '', "
                       "'2020-07-20', 8)"));
}

void EditingTest::postOutsideTheMasterWindow()
{
    db::DataSet* s = seasons();
    db::DataSet* st = stations(s, db::Option::RefreshDeletedRecord);
    s->open();
    QVERIFY(st->locate(QStringLiteral("ID"), 2));
    QVERIFY(st->edit());
    // 10 September lies in season 2's window (1 to 30 September), outside season 1's.
    st->field(QStringLiteral("DATE"))->setText(QStringLiteral("10.09.2020"));
    QVERIFY(st->post());
    QCOMPARE(st->recordCount(), 2); // stored, but no longer in this season's window
    // The master moves to season 2, and the detail reopens with only the moved station.
    s->next();
    QCOMPARE(st->recordCount(), 1);
    QCOMPARE(st->field(QStringLiteral("ID"))->asInteger(), 2);
    // Restores station 2's seeded date for the other tests.
    m_db->exec(QStringLiteral("UPDATE STATIONS_P SET \"DATE\" = '2020-07-15' WHERE ID = 2"));
}

void EditingTest::declaredDefaults()
{
    const QString columns =
        QStringLiteral("SELECT ID, STATION, ST_CHAR, STATION_NAME, \"DATE\", DEPTH, SAMPLES_NUMBER "
                       "FROM SAMPLES_BE ");
    // No fields are declared: open() makes them from the columns, and the defaults and required
    // marks come from the schema.
    db::DataSet* b = m_db->dataSet(QStringLiteral("dtsSamples2"), columns + QStringLiteral("ORDER BY 2"));
    b->setInsertSql(
        QStringLiteral("INSERT INTO SAMPLES_BE(ID, STATION, ST_CHAR, \"DATE\", DEPTH, SAMPLES_NUMBER) "
                       "VALUES(:ID, :STATION, :ST_CHAR, :\"DATE\", :DEPTH, :SAMPLES_NUMBER)"));
    b->setRefreshSql(columns + QStringLiteral("WHERE ID = :OLD_ID"));
    b->setAutoCommit(true);
    b->setGenerator(QStringLiteral("ID"), QStringLiteral("GEN_SAMPLES_BE_ID"));
    b->setPrepareOptions(db::PrepareOption::SetRequiredFields);
    m_made.push_back(b);
    b->open(); // fields made from the columns
    QVERIFY(b->insert());
    QCOMPARE(b->field(QStringLiteral("SAMPLES_NUMBER"))->value(), QVariant(1));  // DEFAULT 1
    QCOMPARE(b->field(QStringLiteral("ST_CHAR"))->value(), QVariant(QString())); // DEFAULT ''
    QVERIFY(!b->field(QStringLiteral("ST_CHAR"))->isNull());
    QVERIFY(b->field(QStringLiteral("DEPTH"))->isNull());
    QCOMPARE(b->field(QStringLiteral("DEPTH"))->type(), db::FieldType::Numeric);
    QVERIFY(b->field(QStringLiteral("STATION"))->isRequired());
    QVERIFY(b->field(QStringLiteral("DATE"))->isRequired());
    QVERIFY(!b->field(QStringLiteral("DEPTH"))->isRequired());
    b->field(QStringLiteral("STATION"))->setText(QStringLiteral("7"));
    try {
        b->post();
        QFAIL("a benthos sample without a date was stored");
    } catch (const db::Error& e) {
        // DATE has no display label, so the message names its column.
        QCOMPARE(e.message(), QStringLiteral("Field 'DATE' must have a value"));
    }
    b->field(QStringLiteral("DATE"))->setText(QStringLiteral("02.02.2020"));
    b->field(QStringLiteral("DEPTH"))->setText(QStringLiteral("3.25"));
    QVERIFY(b->post());
    QCOMPARE(b->field(QStringLiteral("STATION_NAME"))->asString(),
             QStringLiteral("7")); // an empty letter adds nothing
    // A NUMERIC(5,1) column without a format of its own shows its one decimal, grouped.
    QCOMPARE(b->field(QStringLiteral("DEPTH"))->displayText(), QStringLiteral("3.3"));
}

void EditingTest::deleteRules()
{
    // Made before the write transaction takes its snapshot, so that it can delete the row.
    m_db->exec(
        QStringLiteral("INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) VALUES (50, 50, '', "
                       "'2020-08-01', 1)"));
    db::DataSet* s = seasons();
    db::DataSet* st = stations(s, db::Option::RefreshDeletedRecord);
    s->open();
    // A visit with samples: the database refuses, the row stays.
    QVERIFY(st->locate(QStringLiteral("ID"), 1));
    QVERIFY_THROWS_EXCEPTION(fb::Error, st->remove());
    // Stations 1, 2 and 3 plus 50, whose date of 1 August lies in season 1; station 1 has a
    // sample.
    QCOMPARE(st->recordCount(), 4);
    QCOMPARE(st->field(QStringLiteral("ID"))->asInteger(), 1);
    QCOMPARE(m_db->exec(QStringLiteral("SELECT COUNT(*) FROM STATIONS_P WHERE ID = 1")).toInt(), 1);

    QVERIFY(st->locate(QStringLiteral("ID"), 50));
    QSignalSpy deleted(st, &db::DataSet::afterDelete);
    QVERIFY(st->remove());
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(st->findRow(QStringLiteral("ID"), 50), -1);
    QCOMPARE(m_db->exec(QStringLiteral("SELECT COUNT(*) FROM STATIONS_P WHERE ID = 50")).toInt(), 0);

    // A row the write transaction can't see (stored by another user after it began) isn't
    // silently "deleted": the dataset says so and keeps the row.
    m_db->exec(
        QStringLiteral("INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) VALUES (51, 51, '', "
                       "'2020-08-01', 1)"));
    // The read transaction is read committed, so the full refresh finds row 51 even though the
    // write transaction can't see it.
    st->fullRefresh();
    QVERIFY(st->locate(QStringLiteral("ID"), 51));
    QVERIFY_THROWS_EXCEPTION(db::Error, st->remove());
    QCOMPARE(st->field(QStringLiteral("ID"))->asInteger(), 51);
    m_db->exec(QStringLiteral("DELETE FROM STATIONS_P WHERE ID = 51"));
}

void EditingTest::beforeRulesAbandonSilently()
{
    db::DataSet* s = seasons();
    db::DataSet* st = stations(s, {});
    s->open();
    // abandon() makes remove() and insert() return false without an exception, and the dataset
    // stays as it was.
    connect(st, &db::DataSet::beforeDelete, this, [](db::Veto& veto) { veto.abandon(); });
    connect(st, &db::DataSet::beforeInsert, this, [](db::Veto& veto) { veto.abandon(); });
    QSignalSpy inserted(st, &db::DataSet::afterInsert);
    QVERIFY(!st->remove());
    QCOMPARE(st->recordCount(), 3);
    QVERIFY(!st->insert());
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(st->state(), db::DataSetState::Browse);
    QCOMPARE(st->recordCount(), 3);
}

// The tests use no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(EditingTest)
#include "tst_editing.moc"
