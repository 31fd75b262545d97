// A season added through dtsSeasons can be changed and deleted in the same run: the new row
// carries the key the database stored for it.

#include "ModuleFixture.h"

#include <QtTest>

class TestNewSeason : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newSeasonCanBeChangedAndDeleted();

private:
    QVariant storedColumn(const QString& column, int seasonId) const;

    std::unique_ptr<ModuleFixture> m_fixture;
    TMainDataModule* m = nullptr;
};

void TestNewSeason::init()
{
    m_fixture = std::make_unique<ModuleFixture>();
    m = m_fixture->openModule();
    QVERIFY(m);
}

void TestNewSeason::cleanup()
{
    m = nullptr;
    m_fixture.reset();
}

QVariant TestNewSeason::storedColumn(const QString& column, int seasonId) const
{
    return m_fixture->scalar(QStringLiteral("SELECT %1 FROM SEASONS WHERE SEASON_ID = ?").arg(column),
                             {seasonId});
}

void TestNewSeason::newSeasonCanBeChangedAndDeleted()
{
    db::DataSet* seasons = m->dtsSeasons;
    const int before = seasons->recordCount();

    QVERIFY(seasons->append());
    seasons->field("YEAR")->setValue(2016);
    seasons->field("FROM_DATE")->setText("01.04.2016");
    seasons->field("TILL_DATE")->setText("30.06.2016");
    QVERIFY(seasons->post());
    const int id = seasons->field("SEASON_ID")->asInteger();
    QCOMPARE(storedColumn("FROM_DATE", id).toDate(), QDate(2016, 4, 1));
    // The row holds the key the database holds, so that the refresh found it.
    QVERIFY(!seasons->field("SEASON")->isNull());
    QCOMPARE(seasons->field("SEASON")->value(), storedColumn("SEASON", id));
    QCOMPARE(seasons->recordCount(), before + 1);

    // The researcher mistyped the last day.
    QVERIFY(seasons->edit());
    seasons->field("TILL_DATE")->setText("31.07.2016");
    QVERIFY(seasons->post());
    QCOMPARE(storedColumn("TILL_DATE", id).toDate(), QDate(2016, 7, 31));
    QCOMPARE(seasons->field("TILL_DATE")->value().toDate(), QDate(2016, 7, 31));

    // The navigator's Refresh re-reads the same row.
    seasons->refresh();
    QCOMPARE(seasons->field("SEASON_ID")->asInteger(), id);
    QCOMPARE(seasons->recordCount(), before + 1);

    QVERIFY(seasons->remove());
    QCOMPARE(m_fixture->scalar("SELECT COUNT(*) FROM SEASONS WHERE SEASON_ID = ?", {id}).toInt(), 0);
    QCOMPARE(seasons->recordCount(), before);
}

QTEST_MAIN(TestNewSeason)
#include "tst_new_season.moc"
