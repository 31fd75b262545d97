// The "No." cell of both stations grids in edit mode: the station's name is never typed there.
// Typing opens the cell with its ellipsis button and refuses every character with the beep.

#include "MainDataModule.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/DBGrid.h>
#include <ui/GridCellEdit.h>

// Each test gets a new main window; the single test runs once per stations grid listed in its
// data.
class TestStationNumberCell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedCharactersAreRefused_data();
    void typedCharactersAreRefused();

private:
    std::unique_ptr<MainWindowFixture> m_window;
};

void TestStationNumberCell::init()
{
    m_window = std::make_unique<MainWindowFixture>();
    QString error;
    QVERIFY2(m_window->open(&error), qPrintable(error));
}

void TestStationNumberCell::cleanup()
{
    m_window.reset();
}

void TestStationNumberCell::typedCharactersAreRefused_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("table");
    // dbgStations1 sits on page 0 and stores its rows in STATIONS_P.
    QTest::newRow("dbgStations1") << 0 << "dbgStations1"
                                  << "STATIONS_P";
    // dbgStations2 sits on page 1, and its rows are read back from SAMPLES_BE.
    QTest::newRow("dbgStations2") << 1 << "dbgStations2"
                                  << "SAMPLES_BE";
}

void TestStationNumberCell::typedCharactersAreRefused()
{
    QFETCH(int, page);
    QFETCH(QString, grid);
    QFETCH(QString, table);
    // Only page 1 needs a switch; the grid on page 0 is reached without one.
    if (page != 0)
        QVERIFY(m_window->showPage(page));
    QVERIFY(m_window->setEditMode(true));
    auto* stations = m_window->find<ui::DBGrid>(qPrintable(grid));
    QVERIFY(stations);
    db::DataSet* dataSet = stations->dataSet();
    QTRY_VERIFY(dataSet && !dataSet->isEmpty());
    const int column = stations->columnOf("STATION_NAME");
    // The date cell first, then Left: a click on the current cell would open its editor itself.
    QVERIFY(clickCell(stations, 0, stations->columnOf("DATE")));
    QTRY_COMPARE(dataSet->currentRow(), 0);
    QTest::keyClick(stations, Qt::Key_Left);
    // Left from the date cell must land on the STATION_NAME column in both grids.
    QCOMPARE(stations->currentIndex().column(), column);
    const QString name = dataSet->field("STATION_NAME")->asString();
    // The ID is kept to read the stored name back once the editor is gone.
    const QVariant id = dataSet->field("ID")->value();

    // This first key opens the editor. The spy is attached afterwards, so it counts only the two
    // characters of "2a".
    QTest::keyClick(stations, '1');
    auto* editor = qobject_cast<ui::GridCellEdit*>(stations->cellEditor());
    QVERIFY(editor);
    QVERIFY(editor->button() && editor->button()->isVisible());
    QSignalSpy refused(editor, &QLineEdit::inputRejected);
    QTest::keyClicks(editor, "2a");
    QCOMPARE(refused.size(), 2);
    // The text is still the name, so the opening '1' was not taken in either.
    QCOMPARE(editor->text(), name);
    // Refused keys leave the data set out of Edit.
    QCOMPARE(dataSet->state(), db::DataSetState::Browse);

    QTest::keyClick(editor, Qt::Key_Return);
    // Return closes the editor without posting anything, so the data set, the shown name and the
    // stored name all stay as before.
    QTRY_VERIFY(!stations->cellEditor());
    QCOMPARE(dataSet->state(), db::DataSetState::Browse);
    QCOMPARE(dataSet->field("STATION_NAME")->asString(), name);
    QCOMPARE(m_window->stored(QStringLiteral("SELECT STATION_NAME FROM %1 WHERE ID = ?").arg(table), {id})
                 .toString(),
             name);
}

QTEST_MAIN(TestStationNumberCell)
#include "tst_stationnumbercell.moc"
