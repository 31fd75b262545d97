// Two users on one row, for every dataset that can be changed: the row lock taken when an edit
// starts refuses the second user at once with a plain message, and a change that one user
// stored is neither lost nor in the way of the other's next edit.

#include "ModuleFixture.h"

#include <QtTest>
#include <db/Error.h>
#include <fb/Statement.h>
#include <memory>

namespace {

const QString HeldMessage = QStringLiteral("Another user is editing this record.");

// The editable datasets, the table each stores into and its key, and two fields that two users
// change one each, with the texts they type.
void editableDataSets()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<QString>("secondField");
    QTest::addColumn<QString>("secondText");
    QTest::newRow("dtsSeasons") << "dtsSeasons"
                                << "SEASONS"
                                << "SEASON_ID"
                                << "YEAR"
                                << "2009"
                                << "TILL_DATE"
                                << "29.06.2010";
    QTest::newRow("dtsStations") << "dtsStations"
                                 << "STATIONS_P"
                                 << "ID"
                                 << "DEPTH"
                                 << "14.5"
                                 << "STATION"
                                 << "6";
    QTest::newRow("dtsSamples1") << "dtsSamples1"
                                 << "SAMPLES_PL"
                                 << "ID"
                                 << "SALINITY"
                                 << "17.5"
                                 << "TEMPERATURE"
                                 << "4.25";
    QTest::newRow("dtsPlankton") << "dtsPlankton"
                                 << "PLANKTON"
                                 << "ID"
                                 << "ABUNDANCE"
                                 << "120"
                                 << "BIOMASS"
                                 << "6.5";
    QTest::newRow("dtsDetails") << "dtsDetails"
                                << "DETAILS_PL"
                                << "ID"
                                << "ABUNDANCE"
                                << "7"
                                << "BIOMASS"
                                << "0.5";
    QTest::newRow("dtsYears") << "dtsYears"
                              << "YEARS"
                              << "ID"
                              << "YEAR"
                              << "2009"
                              << "TILL_DATE"
                              << "30.12.2010";
    QTest::newRow("dtsSamples2") << "dtsSamples2"
                                 << "SAMPLES_BE"
                                 << "ID"
                                 << "SALINITY"
                                 << "17.5"
                                 << "TEMPERATURE"
                                 << "4.25";
    QTest::newRow("dtsBenthos") << "dtsBenthos"
                                << "BENTHOS"
                                << "ID"
                                << "ABUNDANCE"
                                << "41"
                                << "BIOMASS"
                                << "0.75";
}

// The dataset with a current row: the first benthos sample of the first year has no counts, so
// the benthos counts are those of the sample that has one.
db::DataSet* dataSetOf(TMainDataModule* module, const QString& name)
{
    if (!module)
        return nullptr;
    if (name == QLatin1String("dtsBenthos")) {
        if (!module->dtsSamples2->locate(QStringLiteral("ID"), 1) ||
            !QTest::qWaitFor([module] { return !module->dtsBenthos->isEmpty(); }, 5000))
            return nullptr;
    }
    return module->findChild<db::DataSet*>(name);
}

} // namespace

class TestRowLocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyEditableDataSetLocksItsRow();
    void anotherUsersEditIsRefusedAtOnce_data() { editableDataSets(); }
    void anotherUsersEditIsRefusedAtOnce();
    void storedChangeIsKeptAndFreeForTheOther_data() { editableDataSets(); }
    void storedChangeIsKeptAndFreeForTheOther();
    void cancelledEditLetsGoOfTheRow();
    void failedPostKeepsTheLockAndTheValues();

private:
    // A second data module on the same file, as a second copy of the program has it.
    TMainDataModule* openSecondModule();

    std::unique_ptr<ModuleFixture> m_fixture;
    std::unique_ptr<TMainDataModule> m_second;
};

void TestRowLocks::init()
{
    m_fixture = std::make_unique<ModuleFixture>();
}

void TestRowLocks::cleanup()
{
    m_second.reset();
    m_fixture.reset();
}

TMainDataModule* TestRowLocks::openSecondModule()
{
    m_second = std::make_unique<TMainDataModule>();
    TMainDataModule* m = m_second.get();
    const bool open = QTest::qWaitFor(
        [m] { return m->dtsDetails->isActive() && m->dtsTaxonsP2->isActive() && m->dtsBenthos->isActive(); },
        10000);
    return open ? m : nullptr;
}

void TestRowLocks::everyEditableDataSetLocksItsRow()
{
    TMainDataModule* module = m_fixture->openModule();
    QVERIFY(module);
    QStringList locking;
    for (db::DataSet* dataSet : module->findChildren<db::DataSet*>())
        if (dataSet->canModify() && dataSet->options().testFlag(db::Option::ProtectedEdit))
            locking << dataSet->objectName();
    locking.sort();
    QCOMPARE(locking, QStringList({"dtsBenthos", "dtsDetails", "dtsPlankton", "dtsSamples1", "dtsSamples2",
                                   "dtsSeasons", "dtsStations", "dtsYears"}));
}

void TestRowLocks::anotherUsersEditIsRefusedAtOnce()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, firstField);
    TMainDataModule* module = m_fixture->openModule();
    db::DataSet* dts = dataSetOf(module, dataSet);
    QVERIFY(dts && !dts->isEmpty());
    const QVariant id = dts->field(key)->value();
    const QString shown = dts->field(firstField)->displayText();

    // The other user holds the row as the program's lock does, in a transaction not yet ended.
    fb::Attachment other = fb::Attachment::attach(m_fixture->params());
    fb::Transaction holding(other, fb::TransactionOptions().setWait(false));
    fb::Statement(other, holding, QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = ?").arg(table, key))
        .execute(holding, {id});

    QElapsedTimer clock;
    clock.start();
    try {
        dts->edit();
        QFAIL("The edit of a row that another user holds must be refused");
    } catch (const fb::Error& error) {
        QVERIFY2(error.message().startsWith(HeldMessage), qPrintable(error.message()));
        // The database's own text follows.
        QVERIFY2(error.message().contains(QStringLiteral("concurrent transaction number")),
                 qPrintable(error.message()));
        QVERIFY(error.isLockConflict());
    }
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(dts->state(), db::DataSetState::Browse);
    QCOMPARE(dts->field(key)->value(), id);
    QCOMPARE(dts->field(firstField)->displayText(), shown);

    // Once the other user lets go, the edit starts.
    holding.rollback();
    QVERIFY(dts->edit());
    QCOMPARE(dts->state(), db::DataSetState::Edit);
    dts->cancel();
    other.detach();
}

void TestRowLocks::storedChangeIsKeptAndFreeForTheOther()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, firstField);
    QFETCH(QString, firstText);
    QFETCH(QString, secondField);
    QFETCH(QString, secondText);
    TMainDataModule* first = m_fixture->openModule();
    TMainDataModule* second = openSecondModule();
    QVERIFY(first && second);
    db::DataSet* mine = dataSetOf(first, dataSet);
    db::DataSet* theirs = dataSetOf(second, dataSet);
    QVERIFY(mine && theirs && !mine->isEmpty() && !theirs->isEmpty());
    const QVariant id = mine->field(key)->value();
    QCOMPARE(theirs->field(key)->value(), id);
    // The second user's write transaction began before the first user's change is stored.
    QVERIFY(second->pFIBWriteTransaction().handle());

    QVERIFY(mine->edit());
    mine->field(firstField)->setText(firstText);
    QVERIFY(mine->post());
    const QString stored = mine->field(firstField)->displayText();

    // The second user still shows the old row, yet edits it at once and starts from what is
    // stored, so the first user's value is not put back.
    QVERIFY(theirs->field(firstField)->displayText() != stored);
    try {
        QVERIFY(theirs->edit());
    } catch (const std::exception& error) {
        QFAIL(qPrintable(db::errorText(error)));
    }
    QCOMPARE(theirs->field(firstField)->displayText(), stored);
    theirs->field(secondField)->setText(secondText);
    try {
        QVERIFY(theirs->post());
    } catch (const std::exception& error) {
        QFAIL(qPrintable(db::errorText(error)));
    }

    // Both changes are stored.
    const QString select = QStringLiteral("SELECT \"%1\" FROM %2 WHERE %3 = ?");
    QCOMPARE(m_fixture->scalar(select.arg(firstField, table, key), {id}), mine->field(firstField)->value());
    QCOMPARE(m_fixture->scalar(select.arg(secondField, table, key), {id}),
             theirs->field(secondField)->value());
    QVERIFY(mine->field(secondField)->value() != theirs->field(secondField)->value());
}

void TestRowLocks::cancelledEditLetsGoOfTheRow()
{
    TMainDataModule* module = m_fixture->openModule();
    QVERIFY(module);
    db::DataSet* samples = module->dtsSamples1;
    const QVariant id = samples->field(QStringLiteral("ID"))->value();
    QVERIFY(samples->edit());

    fb::Attachment other = fb::Attachment::attach(m_fixture->params());
    fb::Transaction otherWrite(other, fb::TransactionOptions().setWait(false));
    fb::Statement update(other, otherWrite, QStringLiteral("UPDATE SAMPLES_PL SET PH = 8.1 WHERE ID = ?"));
    QVERIFY_THROWS_EXCEPTION(fb::Error, update.execute(otherWrite, {id}));

    // Nobody edits the row any more: the other user may change it.
    samples->cancel();
    update.execute(otherWrite, {id});
    QCOMPARE(update.affectedRows(), 1);
    otherWrite.commit();
    other.detach();
}

void TestRowLocks::failedPostKeepsTheLockAndTheValues()
{
    TMainDataModule* module = m_fixture->openModule();
    QVERIFY(module);
    db::DataSet* plankton = module->dtsPlankton;
    const QVariant id = plankton->field(QStringLiteral("ID"))->value();
    const QVariant taxon = plankton->field(QStringLiteral("TAXON"))->value();
    QVERIFY(plankton->edit());
    plankton->field(QStringLiteral("ABUNDANCE"))->setText(QStringLiteral("321"));
    // A taxon that doesn't exist: the database refuses the post.
    plankton->field(QStringLiteral("TAXON"))->setValue(30000);
    QVERIFY_THROWS_EXCEPTION(fb::Error, plankton->post());
    QCOMPARE(plankton->state(), db::DataSetState::Edit);
    QCOMPARE(plankton->field(QStringLiteral("ABUNDANCE"))->displayText(), QStringLiteral("321"));

    // The row stays held while the user corrects the value.
    fb::Attachment other = fb::Attachment::attach(m_fixture->params());
    fb::Transaction otherWrite(other, fb::TransactionOptions().setWait(false));
    fb::Statement update(other, otherWrite, QStringLiteral("UPDATE PLANKTON SET BIOMASS = 1 WHERE ID = ?"));
    QVERIFY_THROWS_EXCEPTION(fb::Error, update.execute(otherWrite, {id}));
    otherWrite.rollback();
    other.detach();

    plankton->field(QStringLiteral("TAXON"))->setValue(taxon);
    QVERIFY(plankton->post());
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("SELECT ABUNDANCE FROM PLANKTON WHERE ID = ?"), {id}).toDouble(),
        321.0);
}

QTEST_MAIN(TestRowLocks)
#include "tst_rowlocks.moc"
