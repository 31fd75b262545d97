// Every grid of the main window shows its dataset's current row: at start (the datasets are
// read while the window is still hidden behind the splash), when its page is first shown, and
// after its dataset is read again for another master row.

#include "DemoDatabase.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MainWindowFixture.h"

#include <QTabWidget>
#include <QtTest>
#include <db/DataSet.h>
#include <ui/DBGrid.h>
#include <ui/GridFooter.h>
#include <ui/ProgramFonts.h>

namespace {

// Whether the cell of the dataset's current row lies within the rows' visible area, clear of
// the footer; the reason when it doesn't.
QString currentRowHidden(ui::DBGrid* grid)
{
    const db::DataSet* dataSet = grid->dataSet();
    if (!dataSet || dataSet->isEmpty())
        return QStringLiteral("no rows");
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || current.row() != dataSet->currentRow())
        return QStringLiteral("the grid's current row %1 is not the dataset's %2")
            .arg(current.row())
            .arg(dataSet->currentRow());
    const QRect cell = grid->visualRect(current);
    const int bottom =
        grid->viewport()->height() - (grid->footer()->isVisible() ? grid->footer()->height() : 0);
    if (cell.isEmpty() || cell.top() < 0 || cell.bottom() >= bottom)
        return QStringLiteral("row %1 at %2..%3, rows shown 0..%4")
            .arg(current.row())
            .arg(cell.top())
            .arg(cell.bottom())
            .arg(bottom - 1);
    return {};
}

} // namespace

class TestGridCurrentRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void currentRowIsShown_data();
    void currentRowIsShown();
    void rowMadeCurrentOnAHiddenPageIsShown();

private:
    template <class T> T* find(const char* name) const { return m_form->findChild<T*>(QLatin1String(name)); }

    std::unique_ptr<DemoDatabase> m_database;
    std::unique_ptr<TMainDataModule> m_module;
    std::unique_ptr<TMainForm> m_form;
};

void TestGridCurrentRow::initTestCase()
{
    QVERIFY2(ui::ProgramFonts::registerTahoma(), "Tahoma is not installed (fonts-wine)");
}

void TestGridCurrentRow::init()
{
    m_database = std::make_unique<DemoDatabase>();
    qputenv("VELMAR_DATABASE", m_database->path().toLocal8Bit());
    // As start-up does it: the window is made, the chains are read, then the window shows.
    m_module = std::make_unique<TMainDataModule>();
    MainDataModule = m_module.get();
    m_form = std::make_unique<TMainForm>(MainWindowFixture::editSwitchCommandLine());
    MainForm = m_form.get();
    TMainDataModule* m = m_module.get();
    QVERIFY(QTest::qWaitFor([m] { return m->dtsDetails->isActive() && m->dtsBenthos->isActive(); }, 10000));
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestGridCurrentRow::cleanup()
{
    m_form.reset();
    MainForm = nullptr;
    m_module.reset();
    MainDataModule = nullptr;
    m_database.reset();
}

void TestGridCurrentRow::currentRowIsShown_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("master"); // the grid whose next row reads this one's dataset again
    QTest::newRow("dbgSeasons1") << 0 << "dbgSeasons1" << QString();
    QTest::newRow("dbgStations1") << 0 << "dbgStations1"
                                  << "dbgSeasons1";
    QTest::newRow("dbgPlankton1") << 0 << "dbgPlankton1" << QString();
    QTest::newRow("dbgPlankton2") << 0 << "dbgPlankton2"
                                  << "dbgPlankton1";
    QTest::newRow("dbgYears") << 1 << "dbgYears" << QString();
    QTest::newRow("dbgStations2") << 1 << "dbgStations2"
                                  << "dbgYears";
    QTest::newRow("dbgBenthos") << 1 << "dbgBenthos"
                                << "dbgStations2";
}

void TestGridCurrentRow::currentRowIsShown()
{
    QFETCH(int, page);
    QFETCH(QString, grid);
    QFETCH(QString, master);
    if (page != 0)
        QVERIFY(clickTab(find<QTabWidget>("PageControl1"), page));
    auto* shown = find<ui::DBGrid>(qPrintable(grid));
    QVERIFY(shown);
    QTRY_VERIFY(shown->dataSet() && !shown->dataSet()->isEmpty());
    QTRY_VERIFY2(currentRowHidden(shown).isEmpty(), qPrintable(currentRowHidden(shown)));
    if (master.isEmpty())
        return;

    // Read again for the master's next row.
    auto* masterGrid = find<ui::DBGrid>(qPrintable(master));
    db::DataSet* masterSet = masterGrid->dataSet();
    db::DataSet* dataSet = shown->dataSet();
    QSignalSpy reread(dataSet, &db::DataSet::afterOpen);
    QVERIFY(masterSet->currentRow() + 1 < masterSet->recordCount());
    QVERIFY(clickCell(masterGrid, masterSet->currentRow() + 1, 0));
    QTRY_VERIFY(reread.count() > 0);
    QTRY_VERIFY2(currentRowHidden(shown).isEmpty() || dataSet->isEmpty(),
                 qPrintable(currentRowHidden(shown)));
}

void TestGridCurrentRow::rowMadeCurrentOnAHiddenPageIsShown()
{
    // While the zoobenthos page is shown, the visits move to their last row, further down than
    // the stations grid has room for.
    auto* pages = find<QTabWidget>("PageControl1");
    QVERIFY(clickTab(pages, 1));
    auto* grid = find<ui::DBGrid>("dbgStations1");
    QTRY_VERIFY(!grid->isVisible());
    db::DataSet* visits = m_module->dtsStations;
    QVERIFY(visits->recordCount() * grid->rowHeight(0) > grid->viewport()->height());
    visits->last();
    QVERIFY(clickTab(pages, 0));
    QTRY_VERIFY2(currentRowHidden(grid).isEmpty(), qPrintable(currentRowHidden(grid)));
    QCOMPARE(grid->currentIndex().row(), visits->recordCount() - 1);
}

QTEST_MAIN(TestGridCurrentRow)
#include "tst_gridcurrentrow.moc"
