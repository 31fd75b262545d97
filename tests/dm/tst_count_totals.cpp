// A count's totals after its sub-taxon values are deleted or cleared through dtsDetails: the
// values left decide, and with none left the totals are 0. The count row shows it at once.

#include "ModuleFixture.h"

#include <QtTest>

class TestCountTotals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void removedValuesLeaveTheTotals_data();
    void removedValuesLeaveTheTotals();

private:
    // Moves dtsDetails to the sub-taxon count of `taxon`.
    bool goToDetail(int taxon);
    void setDetail(int taxon, const QVariant& abundance, const QVariant& biomass);
    // Deletes the sub-taxon count of `taxon`, or clears its values.
    void takeDetailAway(int taxon, bool remove);
    // The count's totals as the count row shows them and as they are stored.
    QVariantList shownTotals() const;
    QVariantList storedTotals() const;

    std::unique_ptr<ModuleFixture> m_fixture;
    TMainDataModule* m = nullptr;
};

namespace {

// Count 110101 of ChainRows.sql: taxon 1, stored with 100 and 5, three empty sub-taxon counts.
constexpr int Count = 110101;
constexpr int Nauplii = 10010;
constexpr int Copepodites = 10011;

} // namespace

void TestCountTotals::init()
{
    m_fixture = std::make_unique<ModuleFixture>();
    m = m_fixture->openModule();
    QVERIFY(m);
    QVERIFY(m->dtsStations->locate("ID", 11));
    QTRY_COMPARE(m->dtsSamples1->paramValue("ID").toInt(), 11);
    QVERIFY(m->dtsSamples1->locate("ID", 1101));
    QTRY_COMPARE(m->dtsPlankton->paramValue("ID").toInt(), 1101);
    QVERIFY(m->dtsPlankton->locate("ID", Count));
    QTRY_COMPARE(m->dtsDetails->paramValue("ID").toInt(), Count);
    QCOMPARE(m->dtsDetails->recordCount(), 3);
}

void TestCountTotals::cleanup()
{
    m = nullptr;
    m_fixture.reset();
}

bool TestCountTotals::goToDetail(int taxon)
{
    return m->dtsDetails->locate("TAXON", taxon);
}

void TestCountTotals::setDetail(int taxon, const QVariant& abundance, const QVariant& biomass)
{
    QVERIFY(goToDetail(taxon));
    QVERIFY(m->dtsDetails->edit());
    m->dtsDetails->field("ABUNDANCE")->setValue(abundance);
    m->dtsDetails->field("BIOMASS")->setValue(biomass);
    QVERIFY(m->dtsDetails->post());
}

void TestCountTotals::takeDetailAway(int taxon, bool remove)
{
    if (remove) {
        QVERIFY(goToDetail(taxon));
        QVERIFY(m->dtsDetails->remove());
    } else {
        setDetail(taxon, QVariant(), QVariant());
    }
}

QVariantList TestCountTotals::shownTotals() const
{
    return {m->dtsPlankton->field("ABUNDANCE")->value(), m->dtsPlankton->field("BIOMASS")->value()};
}

QVariantList TestCountTotals::storedTotals() const
{
    return {m_fixture->scalar("SELECT ABUNDANCE FROM PLANKTON WHERE ID = ?", {Count}),
            m_fixture->scalar("SELECT BIOMASS FROM PLANKTON WHERE ID = ?", {Count})};
}

void TestCountTotals::removedValuesLeaveTheTotals_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("deleted") << true;
    QTest::newRow("cleared") << false;
}

void TestCountTotals::removedValuesLeaveTheTotals()
{
    QFETCH(bool, remove);
    setDetail(Nauplii, 7.5, 0.5);
    setDetail(Copepodites, 2.0, QVariant());
    QCOMPARE(shownTotals(), (QVariantList{9.5, 0.5}));
    if (QTest::currentTestFailed())
        return;

    // The only biomass goes: the biomass total is 0, the abundance the value left.
    takeDetailAway(Nauplii, remove);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(storedTotals(), (QVariantList{2.0, 0.0}));
    QCOMPARE(m->dtsPlankton->field("ID")->asInteger(), Count);
    QCOMPARE(shownTotals(), (QVariantList{2.0, 0.0}));

    // The last value goes.
    takeDetailAway(Copepodites, remove);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(storedTotals(), (QVariantList{0.0, 0.0}));
    QCOMPARE(shownTotals(), (QVariantList{0.0, 0.0}));
}

QTEST_MAIN(TestCountTotals)
#include "tst_count_totals.moc"
