// A visit whose new date takes it out of the season leaves the stations list on Save; the next
// visit becomes current and the sample tree shows that visit's samples, even when both visits
// have as many samples.

#include "MainDataModule.h"
#include "MainWindowFixture.h"

#include <QMessageBox>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>
#include <ui/DBTreeView.h>

namespace {

QStringList nodeTexts(const ui::DBTreeView* tree)
{
    QStringList texts;
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        texts.append(tree->model()->index(row, 0).data().toString());
    return texts;
}

} // namespace

class TestVisitLeavesSeason : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void treeFollowsTheVisitThatBecameCurrent();

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
    TMainDataModule* m = nullptr;
};

void TestVisitLeavesSeason::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    QString error;
    QVERIFY2(m_fixture->open(&error), qPrintable(error));
    m = m_fixture->module();
}

void TestVisitLeavesSeason::cleanup()
{
    m = nullptr;
    m_fixture.reset();
}

void TestVisitLeavesSeason::treeFollowsTheVisitThatBecameCurrent()
{
    // A season of two visits with one sample each, at different layers.
    m_fixture->execute(R"(INSERT INTO SEASONS (SEASON_ID, "YEAR", FROM_DATE, TILL_DATE, SEASON)
                         VALUES (900, 2030, '2030-07-01', '2030-08-31', 1))");
    m_fixture->execute(
        R"(INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, "DATE") VALUES (9001, 1, '', '2030-07-05'))");
    m_fixture->execute(
        R"(INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, "DATE") VALUES (9002, 2, '', '2030-07-06'))");
    m_fixture->execute("INSERT INTO SAMPLES_PL (STATION, DEPTH_0, DEPTH_1) VALUES (9001, 0, 10)");
    m_fixture->execute("INSERT INTO SAMPLES_PL (STATION, DEPTH_0, DEPTH_1) VALUES (9002, 5, 20)");
    m->dtsSeasons->fullRefresh();
    QVERIFY(m->dtsSeasons->locate("SEASON_ID", 900));

    auto* stations = m_fixture->find<ui::DBGrid>("dbgStations1");
    auto* tree = m_fixture->find<ui::DBTreeView>("DBTreeView1");
    auto* navigator = m_fixture->find<ui::DBNavigator>("dbnStations1");
    QVERIFY(stations && tree && navigator);
    QTRY_COMPARE(m->dtsStations->recordCount(), 2);
    QTRY_COMPARE(m->dtsSamples1->paramValue("ID").toInt(), 9001);
    QTRY_COMPARE(nodeTexts(tree), QStringList{"0 - 10 m"});

    // The first visit's date moves into September, out of the season.
    QVERIFY(m_fixture->setEditMode(true));
    QVERIFY(clickCell(stations, 0, stations->columnOf("DATE")));
    // Typing opens the cell's editor, which takes the rest.
    for (const QChar c : QStringLiteral("15.09.2030"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QVERIFY(stations->cellEditor());
    // Nothing to refuse here: a box would say what went wrong.
    QString refusal;
    ModalHandler box([&refusal](QWidget* modal) {
        if (auto* message = qobject_cast<QMessageBox*>(modal))
            refusal = message->text();
        modal->close();
    });
    QVERIFY(clickButton(navigator, ui::DBNavigator::Post));
    QVERIFY2(!box.done(), qPrintable(refusal));
    QCOMPARE(m_fixture->stored(R"(SELECT "DATE" FROM STATIONS_P WHERE ID = 9001)").toDate(),
             QDate(2030, 9, 15));
    QCOMPARE(m->dtsStations->recordCount(), 1);
    QCOMPARE(m->dtsStations->field("ID")->asInteger(), 9002);

    QTRY_COMPARE(m->dtsSamples1->paramValue("ID").toInt(), 9002);
    QTRY_COMPARE(nodeTexts(tree), QStringList{"5 - 20 m"});
}

QTEST_MAIN(TestVisitLeavesSeason)
#include "tst_visitleavesseason.moc"
